#pragma once
// The render driver: raytraces a view into a new image, progressively (a coarse grid of
// pixels first, refined pass by pass until every pixel is traced, so that a preview can
// grow), then antialiases the pixels on colour edges by supersampling them.
//
// Passes: the grid starts 2 W / H (or 2 H / W) columns wide and grows by 4 columns a
// pass, at most W, with H cols / W rows; grid column c is pixel column c (W-1)/(cols-1)
// and grid row r pixel row r (H-1)/(rows-1). A mask makes each pixel traced once.
// A cancel is noticed at the end of a pass: each grid cell (but those of the last grid
// row and column) is then condensed into its grid pixel, the average of its traced
// pixels, and the result is the grid reached.
//
// Antialiasing (depth d > 0, not after a cancel) visits the pixels row by row, left to
// right, and replaces in place each one whose 5-point Laplacian exceeds the factor on a
// channel by the mean of itself and (2d+1)^2 - 1 rays spread over the pixel. So the edge
// test of a pixel sees the smoothed pixels above it and to its left. A cancel is noticed
// at the end of a row.
//
// Any thread count gives the same bytes. The passes trace their pixels in parallel (each
// pixel depends on nothing but itself); as each pixel's pass is known beforehand, the
// threads go on with later passes while the caller reports the earlier ones, and a
// cancel takes back what later passes traced meanwhile. The antialiasing pass runs as a
// wavefront: a row goes on with a pixel only once the row above has finished that
// pixel, which is exactly what the row-by-row order lets each pixel see. A cancel there
// lets the rows already begun finish, so the picture is the one a single thread would
// have made had it been cancelled after the last of them.

#include "raytrace/Octree.h"
#include "raytrace/RenderReporter.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/Texture.h"

#include <cstdint>
#include <string>

namespace vistrel {

inline constexpr int32_t kMinRenderSide = 2;
inline constexpr int32_t kMaxRenderSide = 32768;

struct RenderSettings {
    int32_t width = 320;
    int32_t height = 240;
    int32_t maxRayDepth = 3;     // 1..16 in the dialog
    int32_t maxTreeDepth = 11;   // for the octree, when one must be built
    int32_t leafCapacity = 5;
    int32_t antialiasDepth = 1;  // 0..4
    int32_t antialiasFactor = 32; // 0..255
    int threads = 1;             // 0: the machine's hardware threads
    size_t octreeMemoryLimit = kNoOctreeMemoryLimit; // bytes the octree build may hold
};

enum class RenderOutcome {
    Finished,
    Cancelled,   // the image holds the grid reached
    OutOfMemory, // the image, the mask or the octree could not be allocated: no image
    BadSize,     // a side outside kMinRenderSide..kMaxRenderSide: no image
};

// What could not be allocated, when the outcome is OutOfMemory.
enum class RenderShortage {
    None,
    Image,  // the image or the antialiasing mask
    Octree, // the octree: the scene keeps none, and a later render tries again
};

struct RenderResult {
    RenderOutcome outcome = RenderOutcome::Finished;
    RenderShortage shortage = RenderShortage::None;
    Texture image;     // width x height of the settings, RGB, row 0 at the top; empty without an image
    int32_t cols = 0;  // the last sample grid: the full size unless cancelled
    int32_t rows = 0;
};

// Renders the view of the scene. Builds the scene's octree when it has none (once per
// scene), sets scene.headlightPosition to the eye, and reads the scene's castShadows,
// headlight and textureInterpolation and the process-wide cullBackFaces once at the
// start. The scene must not change until it returns. Reports go to `reporter` on the
// calling thread.
RenderResult RenderImage(Scene& scene, const Camera& view, const RenderSettings& settings, RenderReporter& reporter);

// Whether a pixel lies on a colour edge: never in the first or last row or column;
// otherwise when 4 p(x,y) - p(x-1,y) - p(x+1,y) - p(x,y-1) - p(x,y+1) exceeds the
// factor in magnitude on one channel.
bool NeedsAntialiasing(const Texture& image, int32_t x, int32_t y, int32_t factor);

// The cols x rows picture of the grid pixels of an image: what a preview shows and what
// a cancelled render saves. Sides below 2 are taken as 2.
Texture SampleGrid(const Texture& image, int32_t cols, int32_t rows);

// The unit direction of the primary ray through the image point (px, py) of a
// width x height picture of the view, in pixels from its top left corner (a pixel's
// centre is at + 0.5). It is built from two angles, not from a flat image plane: with
// f = (height / 2) / tan(fov / 2), ax = atan((px - width / 2) / f) and
// ay = atan((py - height / 2) / f), the camera-space direction is
// (sin ax cos ay, -sin ay cos ax, cos ax cos ay).
Vec3 PrimaryRayDirection(const Camera& view, int32_t width, int32_t height, double px, double py);

// "hh:mm:ss" of a number of whole seconds.
std::string FormatElapsed(int64_t seconds);

} // namespace vistrel
