#include "authoring/FramingCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vistrel {
namespace {

constexpr double kAzimuthDegrees = 35.0;   // from the front towards +X
constexpr double kElevationDegrees = 25.0; // above the centre
constexpr double kMargin = 1.1;            // room around the model, as a share of the picture

struct Box {
    Vec3 low, high;
    bool empty = true;
};

Box BoundsOf(const ImportedScene& scene) {
    const float inf = std::numeric_limits<float>::infinity();
    Box box{{inf, inf, inf}, {-inf, -inf, -inf}, true};
    for (const ImportedMesh& mesh : scene.meshes)
        for (const Vec3 p : mesh.positions) {
            box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y), std::min(box.low.z, p.z)};
            box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y), std::max(box.high.z, p.z)};
            box.empty = false;
        }
    if (box.empty) box.low = box.high = Vec3{};
    return box;
}

// The camera's unit axes: forward, up (world +Z tilted into the picture, as the viewer
// does) and side.
struct Frame {
    Vec3 forward, up, side;
    bool valid = false;
};

Frame FrameOf(Vec3 eye, Vec3 target) {
    Frame frame;
    frame.forward = target - eye;
    if (!Normalize(frame.forward)) return frame;
    frame.up = Vec3{0, 0, 1} - frame.forward * frame.forward.z;
    if (!Normalize(frame.up)) frame.up = Vec3{0, 1, 0} - frame.forward * frame.forward.y; // looking straight down or up
    if (!Normalize(frame.up)) return frame;
    frame.side = Cross(frame.forward, frame.up);
    frame.valid = true;
    return frame;
}

} // namespace

bool CameraSeesModel(const ImportedCamera& camera, const ImportedScene& scene) {
    const Frame frame = FrameOf(camera.eye, camera.target);
    if (!frame.valid) return false;
    const double tanHalf = std::tan(0.5 * kViewerFovDegrees * kDegreesToRadians);
    for (const ImportedMesh& mesh : scene.meshes)
        for (const Vec3 p : mesh.positions) {
            const Vec3 d = p - camera.eye;
            const double depth = Dot(d, frame.forward);
            if (depth <= 0) continue;
            if (std::abs(Dot(d, frame.side)) <= tanHalf * depth && std::abs(Dot(d, frame.up)) <= tanHalf * depth)
                return true;
        }
    return false;
}

ImportedCamera FramingCameraFor(const ImportedScene& scene) {
    const Box box = BoundsOf(scene);
    const Vec3 center = (box.low + box.high) / 2.0f;
    const double azimuth = kAzimuthDegrees * kDegreesToRadians, elevation = kElevationDegrees * kDegreesToRadians;
    // From the centre towards the eye.
    const Vec3 towardsEye{static_cast<float>(std::sin(azimuth) * std::cos(elevation)),
                          static_cast<float>(-std::cos(azimuth) * std::cos(elevation)),
                          static_cast<float>(std::sin(elevation))};
    const Frame frame = FrameOf(center + towardsEye, center);
    // A corner c at distance D along towardsEye is in view when its sideways and upward
    // offsets stay within tan(fov / 2) / margin of its depth D - (c - centre) . towardsEye.
    const double reach = std::tan(0.5 * kViewerFovDegrees * kDegreesToRadians) / kMargin;
    double distance = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 c{corner & 1 ? box.high.x : box.low.x, corner & 2 ? box.high.y : box.low.y,
                     corner & 4 ? box.high.z : box.low.z};
        const Vec3 offset = c - center;
        const double lateral = std::max(std::abs(Dot(offset, frame.side)), std::abs(Dot(offset, frame.up)));
        distance = std::max(distance, lateral / reach + Dot(offset, towardsEye));
    }
    const double diagonal = Length(box.high - box.low);
    // A point or a line seen end-on still wants some distance; never inside the model.
    distance = std::max({distance, 0.5 * diagonal * 1.05, diagonal > 0 ? 0.0 : 1.0});
    ImportedCamera camera;
    camera.name = "Overview";
    camera.eye = center + towardsEye * static_cast<float>(distance);
    camera.target = center;
    camera.up = {0, 0, 1};
    camera.fovDegrees = kViewerFovDegrees;
    return camera;
}

void ChooseFirstCamera(ImportedScene& scene, CameraChoice choice) {
    if (choice == CameraChoice::Source) return;
    if (choice == CameraChoice::Automatic) {
        if (!scene.cameras.empty() && CameraSeesModel(scene.cameras.front(), scene)) return;
        if (scene.cameras.empty()) scene.notes.push_back({AuthoringProblem::FramingCameraAdded, {}});
        else scene.notes.push_back({AuthoringProblem::SourceCameraMissesModel, {scene.cameras.front().name}});
    }
    scene.cameras.insert(scene.cameras.begin(), FramingCameraFor(scene));
}

} // namespace vistrel
