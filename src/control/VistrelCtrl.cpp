#include "control/VistrelCtrl.h"

#include "format3dp/SceneParser.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

namespace vistrel {

CVistrelCtrl::CVistrelCtrl(Host& host) : host_(host) { host_.attach(this); }

CVistrelCtrl::~CVistrelCtrl() {
    // Downloads first: each refers to the scene it fills.
    modelTransfer_.reset();
    modelDownload_.reset();
    textureChain_.Abandon();
    ClearScene(scene_);
    host_.attach(nullptr);
}

void CVistrelCtrl::setFilename(const std::string& name) {
    filename_ = name;
    OnFilenameChanged();
}

void CVistrelCtrl::OnFilenameChanged() {
    pendingDownloadEnds_ = 0;
    ++downloadGeneration_;
    modelTransfer_.reset();
    modelDownload_.reset();
    textureChain_.Abandon();
    ClearScene(scene_);
    host_.invalidate();
    if (filename_.empty()) return; // nothing to load: the scene stays empty
    modelDownload_ = std::make_unique<CModelPathProperty>(static_cast<DownloadOwner&>(*this), downloadGeneration_);
    modelTransfer_ = host_.openDownload(filename_, *modelDownload_);
}

bool CVistrelCtrl::downloadsRunning() const {
    return modelDownload_ != nullptr || !textureChain_.ended();
}

void CVistrelCtrl::OnMessage(const PostedMessage& message) {
    if (message.generation != downloadGeneration_) return; // from an abandoned download
    switch (message.id) {
    case kMessageModelStopped: OnModelStopped(); break;
    case kMessageStartTextureChain: textureChain_.Start(message.generation); break;
    case kMessageAdvanceTextureChain: textureChain_.Advance(message.generation); break;
    case kMessageTextureStopped: textureChain_.OnTextureStopped(message.generation); break;
    default: break;
    }
}

void CVistrelCtrl::OnTimer(int) {}

void CVistrelCtrl::OnModelStopped() {
    modelTransfer_.reset();
    modelDownload_.reset();
    CountDownloadEnd();
    // From now on the totals are what actually arrived.
    int32_t received = 0;
    for (MeshObject* object = scene_.objectList; object != nullptr; object = object->next) {
        object->splitTotal = 0;
        for (const SplitGroup& group : object->groups) object->splitTotal += group.splitCount;
        received += object->splitTotal;
    }
    scene_.totalSplits = received;
}

void CVistrelCtrl::CountDownloadEnd() {
    if (pendingDownloadEnds_ == 0) return; // the base scene was never read
    if (--pendingDownloadEnds_ == 0) host_.fire(ControlEvent::DownloadEnd);
}

bool CVistrelCtrl::ReadScene(CChunkReader& reader) {
    Scene parsed;
    SceneFileFlags flags;
    FormatError error;
    if (!ParseBaseScene(reader, parsed, flags, error)) {
        ReportProblem({StreamProblem::MalformedScene, {error.ToString()}});
        return false;
    }
    CommitBaseScene(std::move(parsed));
    // The file's flags override what the page set, without the change handlers.
    headlight_ = scene_.headlight = flags.headlight;
    backfaceculling_ = flags.backfaceCulling;
    textureinterpolation_ = scene_.textureInterpolation = flags.textureInterpolation;
    PostOwnMessage(kMessageStartTextureChain, downloadGeneration_);
    SetInitialView();
    host_.fire(ControlEvent::StaticDownloadEnd);
    pendingDownloadEnds_ = 2; // the model download's stop and the texture chain's end
    return true;
}

// Takes over what the file holds; the view, the raytracer's shadow setting and the
// headlight position stay the control's.
void CVistrelCtrl::CommitBaseScene(Scene&& parsed) {
    scene_.materials = std::move(parsed.materials);
    scene_.cameras = std::move(parsed.cameras);
    scene_.lights = std::move(parsed.lights);
    scene_.objects = std::move(parsed.objects);
    LinkObjectList(scene_);
    scene_.textures.clear();
    scene_.boundsMin = parsed.boundsMin;
    scene_.boundsMax = parsed.boundsMax;
    scene_.center = parsed.center;
    scene_.size = parsed.size;
    scene_.ambient = parsed.ambient;
    scene_.background = parsed.background;
    scene_.totalSplits = 0;
}

void CVistrelCtrl::SetInitialView() {
    if (scene_.cameraCount() > 0) {
        scene_.view = scene_.cameras[0];
        scene_.currentCamera = 0;
        SetView(scene_.view.eye, scene_.view.target);
    } else {
        scene_.currentCamera = -1;
        const Vec3 eye{scene_.center.x - scene_.size, scene_.center.y, scene_.center.z};
        SetView(eye, scene_.center);
    }
}

void CVistrelCtrl::SetView(Vec3 eye, Vec3 target) {
    vistrel::SetView(scene_, viewState_, eye, target);
    host_.invalidate();
}

void CVistrelCtrl::PostOwnMessage(uint32_t messageId, uint64_t generation) {
    host_.post(PostedMessage{messageId, generation});
}

void CVistrelCtrl::InvalidateControl() { host_.invalidate(); }
void CVistrelCtrl::SetModifiedFlag() { host_.setModified(); }
// "file: what", in the user's language; the details fill the text's %2, %3, ...
void CVistrelCtrl::ReportProblem(const StreamReport& report) {
    std::vector<std::string_view> arguments{filename_};
    arguments.insert(arguments.end(), report.details.begin(), report.details.end());
    const int stringId = kStringStreamProblemFirst + static_cast<int>(report.problem);
    host_.reportError(resources::FormatText(resources::LoadString(stringId), arguments));
}

} // namespace vistrel
