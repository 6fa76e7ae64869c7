#pragma once
// One frame: every piece of GL state a frame depends on, set from scratch in a fixed
// order, then each mesh object drawn in list order. Only texture images are kept between
// frames (TextureObjects.h), so a change of a display property takes effect at the next
// paint.

namespace vistrel {

struct DisplaySettings;
struct Scene;
struct ViewState;

// Deletes the texture objects of textures the scene no longer holds (TextureObjects.h);
// clears to the scene's background, sets smoothing, texture filters, culling, dither,
// polygon mode, shading model and texturing from `settings`, the projection from the
// view's fov, `aspect` and the view state's clipping distances, the camera from the
// view, depth testing and, in the lit modes, the lights; then draws every object.
// Precondition: a GL context is current (OffscreenSurface::MakeCurrent succeeded).
void RenderScene(const Scene& scene, const ViewState& viewState, const DisplaySettings& settings,
                 float aspect);

// The spot cut-off angle in degrees for a light's falloff cosine: acos in degrees, with
// the cosine held to [-1, 1] and a cone wider than a hemisphere (which GL cannot express)
// widened to 180, no cut-off (so is a NaN cosine).
float SpotCutoffDegrees(float cosFalloff);

} // namespace vistrel
