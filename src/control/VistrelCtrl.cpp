#include "control/VistrelCtrl.h"

#include "control/DiagnosticText.h"

#include "control/OleColor.h"
#include "export3ds/Export3ds.h"
#include "format3dp/SafeFileWrite.h"
#include "format3dp/SceneParser.h"
#include "format3dp/SceneWriter.h"
#include "refine/NormalRefresh.h"
#include "image/TextureWriters.h"
#include "raytrace/FaceIntersection.h"
#include "resources/StringIds.h"
#include "resources/PrintableText.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/MapNames.h"
#include "viewer/RenderScene.h"

#include <cstring>
#include <new>

namespace vistrel {

// The host gets a pointer to this object, which the destructor takes back; the host must therefore
// outlive the control.
CVistrelCtrl::CVistrelCtrl(Host& host) : host_(host) { host_.attach(this); }

CVistrelCtrl::~CVistrelCtrl() {
    DropHeldRepaint();
    surface_.Release();
    CloseMaterialsDialog();
    // Downloads before the scene: each refers to the scene it fills.
    modelTransfer_.reset();
    modelDownload_.reset();
    textureChain_.Abandon();
    mapDownloads_.clear();
    ClearScene(scene_);
    host_.attach(nullptr);
}

// Runs the handler even when the name is unchanged, so setting the same name again reloads the
// file.
void CVistrelCtrl::setFilename(const std::string& name) {
    filename_ = name;
    OnFilenameChanged();
}

// Property setters: store, then run the change handler -------------------------------------

void CVistrelCtrl::setTextureinterpolation(bool on) { textureinterpolation_ = on; OnDisplayPropertyChanged(); }
// The display setters do not compare with the old value: each call marks the control modified and
// asks for a repaint.
void CVistrelCtrl::setDither(bool on) { dither_ = on; OnDisplayPropertyChanged(); }
void CVistrelCtrl::setAntialiase(bool on) { antialiase_ = on; OnDisplayPropertyChanged(); }
void CVistrelCtrl::setHeadlight(bool on) { headlight_ = on; OnDisplayPropertyChanged(); }
void CVistrelCtrl::setBackfaceculling(bool on) { backfaceculling_ = on; OnDisplayPropertyChanged(); }
void CVistrelCtrl::setShademode(bool smooth) { shademode_ = smooth; OnDisplayPropertyChanged(); }
// The mode is stored as given, with no range check here.
void CVistrelCtrl::setPolymode(int32_t mode) { polymode_ = mode; OnDisplayPropertyChanged(); }
void CVistrelCtrl::setLookatdurationms(int32_t milliseconds) { lookatdurationms_ = milliseconds; OnSettingChanged(); }
void CVistrelCtrl::setSelectionmode(int32_t mode) { selectionmode_ = mode; OnSettingChanged(); }
void CVistrelCtrl::setBackgroundcolor(uint32_t oleColor) { backgroundcolor_ = oleColor; OnBackgroundcolorChanged(); }
void CVistrelCtrl::setAmbientlight(uint32_t oleColor) { ambientlight_ = oleColor; OnAmbientlightChanged(); }
void CVistrelCtrl::setDialogmaterial(bool shown) { dialogmaterial_ = shown; OnDialogmaterialChanged(); }

void CVistrelCtrl::OnDisplayPropertyChanged() {
    host_.setModified();
    host_.invalidate();
}

// The settings that come here are read at the next click or glide, so there is nothing to repaint.
void CVistrelCtrl::OnSettingChanged() { host_.setModified(); }

void CVistrelCtrl::OnBackgroundcolorChanged() {
    // Drawing uses the scene's converted colour while the property keeps the OLE value, so both
    // must be updated together.
    scene_.background = ColorToVec3(TranslateColor(backgroundcolor_));
    host_.setModified();
    host_.invalidate();
}

void CVistrelCtrl::OnAmbientlightChanged() {
    scene_.ambient = ColorToVec3(TranslateColor(ambientlight_));
    host_.setModified();
    host_.invalidate();
}

// TRUE opens the Materials dialog when none is open, FALSE closes an open one.
void CVistrelCtrl::OnDialogmaterialChanged() {
    if (!dialogmaterial_)
        CloseMaterialsDialog();
    else if (!materialsDialog_)
        OpenMaterialsDialog();
    host_.setModified();
}

// Gathers the properties into one value, so the renderer needs no access to the control.
DisplaySettings CVistrelCtrl::displaySettings() const {
    DisplaySettings settings;
    settings.textureinterpolation = textureinterpolation_;
    settings.dither = dither_;
    settings.antialiase = antialiase_;
    settings.headlight = headlight_;
    settings.backfaceculling = backfaceculling_;
    settings.shademode = shademode_;
    settings.polymode = polymode_;
    return settings;
}

// Persistence ------------------------------------------------------------------------------

void CVistrelCtrl::DoPropExchange(PropertyExchange& exchange) {
    // The strings are the keys in the bag: after a rename, a value saved under the old key is no
    // longer found and the default applies. Loading writes the fields directly, so no change
    // handler runs, and a loaded filename does not start a download here.
    exchange.Bool("backfaceculling", backfaceculling_, 1);
    exchange.Bool("dither", dither_, 1);
    exchange.Bool("textureinterpolation", textureinterpolation_, 0);
    exchange.Bool("antialiase", antialiase_, 0);
    exchange.Bool("headlight", headlight_, 1);
    exchange.Bool("shademode", shademode_, 1);
    exchange.Long("polymode", polymode_, 3);
    exchange.Long("selectionmode", selectionmode_, 0);
    exchange.Long("lookatdurationms", lookatdurationms_, 1000);
    exchange.Color("ambientlight", ambientlight_, 0x808080);
    exchange.Color("backgroundcolor", backgroundcolor_, 0);
    exchange.String("filename", filename_, "");
}

void CVistrelCtrl::OnResetState() {
    // Loading from an empty bag finds no names, so each property exchanged above takes its
    // default. The defaults thus have a single home in DoPropExchange.
    PropertyBag empty;
    PropertyExchange defaults(empty, true);
    DoPropExchange(defaults);
}

// Drawing ------------------------------------------------------------------------------------

bool CVistrelCtrl::OnDraw(int width, int height) {
    if (!surface_.MakeCurrent(width, height)) {
        if (!drawErrorReported_) host_.reportError(drawError());
        drawErrorReported_ = true;
        return false;
    }
    drawErrorReported_ = false;
    repaintPacing_.PaintStarted(host_.tickCount());
    RefreshStaleNormals(scene_); // the splits since the last frame left them for now
    RenderScene(scene_, viewState_, displaySettings(), surface_.aspect());
    surface_.Finish();
    repaintPacing_.PaintEnded(host_.tickCount());
    DropHeldRepaint(); // this frame shows what it was held for
    return true;
}

std::string CVistrelCtrl::drawError() const {
    if (!surface_.libraryError().empty())
        return resources::FormatString(kStringRendererNotLoaded, {surface_.libraryError()});
    return surface_.error();
}

// Methods ------------------------------------------------------------------------------------

SceneFileFlags CVistrelCtrl::CurrentFlags() const {
    return SceneFileFlags{static_cast<int8_t>(headlight_), static_cast<int8_t>(backfaceculling_),
                          static_cast<int8_t>(textureinterpolation_)};
}

// The path a save writes: the one given, or, for "", the one the user chooses (nullopt
// when the user cancels).
std::optional<std::string> CVistrelCtrl::SavePath(const std::string& requestedPath, int filterId,
                                                  const char* defaultExtension) {
    if (!requestedPath.empty()) return requestedPath;
    return host_.askSaveFileName(std::string(resources::LoadString(filterId)), defaultExtension);
}

bool CVistrelCtrl::save3DP(const std::string& requestedPath) {
    const std::optional<std::string> chosen = SavePath(requestedPath, resources::ids::kFilter3dp, "3dp");
    if (!chosen) return false;
    const std::string& path = *chosen;
    // Before the scene file, so the textures are there even when it cannot be written.
    WriteMapTextures(DirectoryPrefix(path), false);
    std::string error;
    const SceneFileFlags flags = CurrentFlags();
    const bool written = WriteFileSafely(
        path, [&](ChunkStream& stream, std::string& why) { return WriteScene3dp(scene_, flags, stream, why); }, error);
    if (!written) {
        host_.showMessage(std::string(resources::LoadString(resources::ids::kSaveAccessDenied)), MessageIcon::Warning);
        host_.reportError(path + ": " + error);
        return false;
    }
    return true;
}

namespace {

// The 3DS writer's output over the stream of the temporary file a safe save writes.
class StreamOutput final : public C3dsOutput {
public:
    explicit StreamOutput(ChunkStream& stream) : stream_(stream) {}
    bool Append(const void* bytes, size_t count) override { return stream_.Write(bytes, count) == count; }
    bool Overwrite(uint64_t position, const void* bytes, size_t count) override {
        const uint64_t end = stream_.GetPosition();
        return stream_.Seek(static_cast<int64_t>(position), StreamOrigin::Begin) &&
               stream_.Write(bytes, count) == count && stream_.Seek(static_cast<int64_t>(end), StreamOrigin::Begin);
    }

private:
    ChunkStream& stream_;
};

// A save that could not be made: the message box, and why in the status line. False.
bool RefuseSave(Host& host, const std::string& why) {
    host.showMessage(std::string(resources::LoadString(resources::ids::kSaveAccessDenied)), MessageIcon::Warning);
    host.reportError(why);
    return false;
}

} // namespace

// The textures travel with the scene: each map's texture is written beside it at the
// map's name (the downloaded WLM file, or a TGA image for a 3DS file). A texture that
// cannot be written is reported, and kept in textureWriteProblems(); the save's result
// stays that of the scene file.
void CVistrelCtrl::WriteMapTextures(const std::string& directory, bool asTga) {
    using resources::EscapeControlCharacters;
    using resources::FormatString;
    textureWriteProblems_.clear();
    for (const Material& material : scene_.materials)
        for (const int slot : {kMapTexture, kMapOpacity, kMapSelfIllumination, kMapBump}) {
            const MaterialMap& map = material.maps[slot];
            const std::string name = MapTextureFileName(map, asTga);
            const std::string file = EscapeControlCharacters(directory + name);
            std::string why;
            switch (WriteMapTexture(scene_, directory, map, asTga, &why)) {
            case MapWriteResult::UnsafeName: {
                const MapNameProblem cause = CheckMapName(std::string_view(map.fileName, strnlen(map.fileName, sizeof map.fileName)));
                textureWriteProblems_.push_back(FormatString(
                    kStringTextureUnsafeName,
                    {EscapeControlCharacters(name),
                     std::string(resources::LoadString(kStringMapNameProblemFirst + static_cast<int>(cause)))}));
                break;
            }
            case MapWriteResult::NothingToWrite:
                textureWriteProblems_.push_back(FormatString(kStringTextureIncomplete, {file}));
                break;
            case MapWriteResult::WriteFailed:
                textureWriteProblems_.push_back(FormatString(kStringTextureNotWritten, {file, why}));
                break;
            case MapWriteResult::ExistsDifferent:
                textureWriteProblems_.push_back(FormatString(kStringTextureExistsOther, {file}));
                break;
            case MapWriteResult::Written:
            case MapWriteResult::NoTexture:
            case MapWriteResult::AlreadyExists: break;
            }
        }
    for (const std::string& problem : textureWriteProblems_) host_.reportError(problem);
}

// The scene file goes to a temporary file that replaces the old one only once every byte
// is written; the textures follow only when it has.
bool CVistrelCtrl::save3DS(const std::string& requestedPath) {
    const std::optional<std::string> chosen = SavePath(requestedPath, resources::ids::kFilter3ds, "3ds");
    if (!chosen) return false;
    const std::string& path = *chosen;
    if (!Has3dsExtension(path)) return RefuseSave(host_, resources::FormatString(kStringSave3dsNeedsExtension, {path}));
    std::string error;
    const bool written = WriteFileSafely(
        path,
        [&](ChunkStream& stream, std::string& why) {
            StreamOutput output(stream);
            return Export3ds(scene_, output, why);
        },
        error);
    if (!written) return RefuseSave(host_, path + ": " + error);
    WriteMapTextures(DirectoryPrefix(path), true);
    return true;
}

bool CVistrelCtrl::save() {
    const auto chosen = host_.askSaveFileName(std::string(resources::LoadString(resources::ids::kFilter3dpOr3ds)), "3dp");
    if (!chosen) return false;
    // Takes the last dot, so "a.b.3dp" has the extension "3dp". A name with no dot, or with an
    // extension not handled below, returns false and writes nothing.
    const size_t dot = chosen->rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = chosen->substr(dot + 1);
    // The result is the save's own: a failed save is not reported as success.
    if (SameNameIgnoringCase(extension, "3dp")) return save3DP(*chosen);
    if (SameNameIgnoringCase(extension, "3ds")) return save3DS(*chosen);
    return false;
}

void CVistrelCtrl::raytrace() {
    if (downloadsRunning()) {
        host_.showMessage(std::string(resources::LoadString(resources::ids::kRaytraceNotReady)), MessageIcon::Warning);
        return;
    }
    CloseMaterialsDialog(); // no material changes under the render
    PrepareRaytrace();
    host_.runRaytraceDialog();
}

void CVistrelCtrl::PrepareRaytrace() {
    RefreshStaleNormals(scene_); // shading interpolates the vertex normals
    scene_.headlight = headlight_;
    scene_.textureInterpolation = textureinterpolation_;
    cullBackFaces = backfaceculling_ != 0; // picking sees it from now on too
}

void CVistrelCtrl::AboutBox() { host_.showAbout(); }

void CVistrelCtrl::ResetView() {
    // With neither objects nor cameras there is nothing to aim at, so the current view stays. A
    // scene with cameras alone can still be reset.
    if (scene_.objectCount() == 0 && scene_.cameraCount() == 0) return;
    SetInitialView();
}

// Downloads ------------------------------------------------------------------------------------

void CVistrelCtrl::OnFilenameChanged() {
    pendingDownloadEnds_ = 0;
    ++downloadGeneration_;
    modelTransfer_.reset();
    modelDownload_.reset();
    textureChain_.Abandon();
    mapDownloads_.clear();
    ClearScene(scene_);
    if (materialsDialog_) materialsDialog_->ForgetMaterials();
    repaintPacing_.Forget();
    DropHeldRepaint();
    host_.invalidate();
    if (filename_.empty()) return; // nothing to load: the scene stays empty
    modelDownload_ = std::make_unique<CModelPathProperty>(static_cast<DownloadOwner&>(*this), downloadGeneration_);
    modelTransfer_ = host_.openDownload(filename_, *modelDownload_);
}

bool CVistrelCtrl::downloadsRunning() const {
    return modelDownload_ != nullptr || !textureChain_.ended() || !mapDownloads_.empty();
}

void CVistrelCtrl::OnMessage(const PostedMessage& message) {
    if (message.generation != downloadGeneration_) return; // from an abandoned download
    switch (message.id) {
    case kMessageModelStopped: OnModelStopped(); break;
    case kMessageStartTextureChain: textureChain_.Start(message.generation); break;
    case kMessageAdvanceTextureChain: textureChain_.Advance(message.generation); break;
    case kMessageTextureStopped: textureChain_.OnTextureStopped(message.generation); break;
    case kMessageMapTextureStopped: DropStoppedMapDownloads(); break;
    default: break;
    }
}

void CVistrelCtrl::StopModelDownload() {
    if (modelDownload_ != nullptr) OnModelStopped();
}

void CVistrelCtrl::OnModelStopped() {
    // Asked for while the download is still there, so that whoever shows its progress on
    // a repaint request sees its last bytes.
    ReleaseHeldRepaint();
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
    ReleaseHeldRepaint(); // the last bytes are shown now, not when the wait is over
    if (pendingDownloadEnds_ == 0) return; // the base scene was never read
    if (--pendingDownloadEnds_ == 0) host_.fire(ControlEvent::DownloadEnd);
}

bool CVistrelCtrl::ReadScene(CChunkReader& reader) {
    Scene parsed;
    SceneFileFlags flags;
    Diagnostic error;
    try {
        if (!ParseBaseScene(reader, parsed, flags, error)) {
            ReportProblem({StreamProblem::MalformedScene, {}, std::nullopt, MapNameProblem::None, error});
            return false;
        }
    } catch (const std::bad_alloc&) {
        ReportProblem({StreamProblem::BaseSceneOutOfMemory, {}});
        return false;
    }
    CommitBaseScene(std::move(parsed));
    if (materialsDialog_) materialsDialog_->RefillMaterials();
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
    // objectList and the next pointers are links into the objects, so they are rebuilt once the
    // new objects are in place; OnModelStopped walks them.
    LinkObjectList(scene_);
    scene_.textures.clear();
    scene_.boundsMin = parsed.boundsMin;
    scene_.boundsMax = parsed.boundsMax;
    scene_.center = parsed.center;
    scene_.size = parsed.size;
    // The file's two colours replace those set through the properties, while ambientlight_ and
    // backgroundcolor_ keep their own values.
    scene_.ambient = parsed.ambient;
    scene_.background = parsed.background;
    // Starts from 0; OnModelStopped stores the sum of the splits received.
    scene_.totalSplits = 0;
}

void CVistrelCtrl::SetInitialView() {
    if (scene_.cameraCount() > 0) {
        // Copies the whole camera, not just its eye and target. The SetView call below then brings
        // viewState_ into line and asks for a repaint.
        scene_.view = scene_.cameras[0];
        scene_.currentCamera = 0;
        SetView(scene_.view.eye, scene_.view.target);
    } else {
        // -1 says that no camera of the file is in use.
        scene_.currentCamera = -1;
        // Stands one scene size from the centre towards negative x: centre (10, 0, 5) and size 20
        // put the eye at (-10, 0, 5).
        const Vec3 eye{scene_.center.x - scene_.size, scene_.center.y, scene_.center.z};
        SetView(eye, scene_.center);
    }
}

void CVistrelCtrl::SetView(Vec3 eye, Vec3 target) {
    // The qualifier is needed: inside the class a plain SetView finds this member and not the free
    // function.
    vistrel::SetView(scene_, viewState_, eye, target);
    host_.invalidate();
}

void CVistrelCtrl::PostOwnMessage(uint32_t messageId, uint64_t generation) {
    host_.post(PostedMessage{messageId, generation});
}

// A download's repaint, paced by RepaintPacing: held back while the last paint's cost is
// a large share of the time since, then asked for by the held-repaint timer.
void CVistrelCtrl::InvalidateControl() {
    const uint32_t wait = repaintPacing_.WaitBeforeRepaint(host_.tickCount());
    if (wait == 0) {
        host_.invalidate();
        return;
    }
    if (repaintHeld_) return; // its timer is running
    repaintHeld_ = true;
    host_.startTimer(kHeldRepaintTimerId, static_cast<int>(wait));
}

void CVistrelCtrl::ReleaseHeldRepaint() {
    if (!repaintHeld_) return;
    DropHeldRepaint();
    host_.invalidate();
}

void CVistrelCtrl::DropHeldRepaint() {
    if (!repaintHeld_) return;
    repaintHeld_ = false;
    host_.killTimer(kHeldRepaintTimerId);
}
void CVistrelCtrl::SetModifiedFlag() { host_.setModified(); }
// "file: what", in the user's language; the details fill the text's %2, %3, ...
// Every detail may come from a file or a server, so each is printed with its control
// characters escaped: one report is one line, and no file drives the terminal.
void CVistrelCtrl::ReportProblem(const StreamReport& report) {
    using resources::EscapeControlCharacters;
    std::vector<std::string> arguments{EscapeControlCharacters(filename_)};
    for (const std::string& detail : report.details) arguments.push_back(EscapeControlCharacters(detail));
    if (report.wlmCause) {
        std::vector<std::string> causeDetails;
        for (const std::string& detail : report.wlmCause->details) causeDetails.push_back(EscapeControlCharacters(detail));
        arguments.push_back(resources::FormatString(kStringWlmProblemFirst + static_cast<int>(report.wlmCause->problem),
                                                    causeDetails));
    }
    if (report.fileCause) arguments.push_back(EscapeControlCharacters(WordDiagnostic(*report.fileCause)));
    if (report.mapNameCause != MapNameProblem::None)
        arguments.push_back(std::string(
            resources::LoadString(kStringMapNameProblemFirst + static_cast<int>(report.mapNameCause))));
    host_.reportError(resources::FormatString(kStringStreamProblemFirst + static_cast<int>(report.problem), arguments));
}

} // namespace vistrel

namespace vistrel {

// The Materials dialog ---------------------------------------------------------------------

void CVistrelCtrl::OpenMaterialsDialog() {
    materialsDialog_ = std::make_unique<CMaterialsDialog>(static_cast<MaterialsOwner&>(*this), materialsViews_);
}

// The dialog is gone (materialsDialog() is null) before its closing runs, so nothing that
// closing sets off can reach it; it is destroyed when the closing is over. Its window may
// be the one whose close box led here: the window layer deletes it only once its own
// handling has returned.
void CVistrelCtrl::CloseMaterialsDialog() {
    if (!materialsDialog_) return;
    const std::unique_ptr<CMaterialsDialog> closing = std::move(materialsDialog_);
    closing->Close();
}

void CVistrelCtrl::SetDialogmaterial(bool shown) {
    dialogmaterial_ = shown;
    host_.setModified();
}

void CVistrelCtrl::ShowMaterialInDialog(int32_t materialIndex) {
    if (!materialsDialog_) OpenMaterialsDialog();
    materialsDialog_->SelectMaterial(materialIndex);
}

std::optional<std::string> CVistrelCtrl::SceneFolderOnDisk() const {
    return host_.localPathOf(DirectoryPrefix(filename_));
}

std::optional<std::string> CVistrelCtrl::MapFileOnDisk(const std::string& mapFileName) const {
    const MapLocation resolved = ResolveMapLocation(filename_, mapFileName);
    if (!resolved.ok()) return std::nullopt;
    return host_.localPathOf(resolved.location);
}

// A map chosen in the dialog gets its texture the way the texture chain fetches the
// scene's own. A download started earlier for the same slot is given up.
bool CVistrelCtrl::StartMapTexture(int32_t materialIndex, int32_t slot) {
    std::erase_if(mapDownloads_, [&](const std::unique_ptr<CTexturePathProperty>& download) {
        return download->mapSlot().materialIndex == materialIndex && download->mapSlot().slot == slot;
    });
    const MapSlotRef ref{materialIndex, slot};
    std::unique_ptr<CTexturePathProperty> download =
        StartMapTextureDownload(*this, ref, downloadGeneration_, kMessageMapTextureStopped);
    if (download) {
        mapDownloads_.push_back(std::move(download));
        return true;
    }
    if (materialIndex < 0 || materialIndex >= scene_.materialCount()) return false;
    return scene_.textureOf(scene_.materials[static_cast<size_t>(materialIndex)].maps[slot]) != nullptr;
}

void CVistrelCtrl::DropStoppedMapDownloads() {
    std::erase_if(mapDownloads_, [](const std::unique_ptr<CTexturePathProperty>& download) { return download->stopped(); });
}

// In a message box, and in the status line as every refusal is.
void CVistrelCtrl::ReportMapChoiceRefused(const std::string& chosenFile, const ChosenMapName& refusal) {
    using resources::EscapeControlCharacters;
    const std::string folder = SceneFolderOnDisk().value_or(DirectoryPrefix(filename_));
    const std::string why =
        refusal.problem == MapChoiceProblem::UnsafeName
            ? std::string(resources::LoadString(kStringMapNameProblemFirst + static_cast<int>(refusal.nameProblem)))
            : std::string();
    const std::string text = resources::FormatString(kStringMapChoiceProblemFirst + static_cast<int>(refusal.problem),
                                                     {EscapeControlCharacters(chosenFile), EscapeControlCharacters(folder), why});
    host_.showMessage(text, MessageIcon::Warning);
    host_.reportError(text);
}

} // namespace vistrel
