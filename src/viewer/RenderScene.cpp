#include "viewer/RenderScene.h"

#include "scene/Scene.h"
#include "scene/ViewPlacement.h"
#include "viewer/DisplaySettings.h"
#include "viewer/DrawObject.h"
#include "viewer/GlApi.h"
#include "viewer/TextureObjects.h"

#include <algorithm>
#include <cmath>

namespace vistrel {

namespace {

constexpr float kNoCutoff = 180.0f; // GL's value for a light that shines in every direction

void ClearToBackground(const Vec3& background) {
    gl.ClearColor(background.x, background.y, background.z, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetCapability(GLenum capability, bool on) {
    if (on) {
        gl.Enable(capability);
    } else {
        gl.Disable(capability);
    }
}

// Smoothed, blended points and lines, only where there are points and lines to smooth.
void SetSmoothing(const DisplaySettings& settings) {
    const bool smooth = settings.antialiase != 0 && settings.polymode < kPolyShaded;
    SetCapability(GL_POINT_SMOOTH, smooth);
    SetCapability(GL_LINE_SMOOTH, smooth);
    SetCapability(GL_BLEND, smooth);
    if (smooth) gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// No mipmaps are ever made, so neither filter uses one.
void SetTextureFilters(const DisplaySettings& settings) {
    const GLint filter = settings.textureinterpolation != 0 ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

GLenum PolygonModeFor(int32_t polymode) {
    if (polymode == kPolyPoints) return GL_POINT;
    if (polymode == kPolyWireframe) return GL_LINE;
    return GL_FILL;
}

void SetRasterState(const DisplaySettings& settings) {
    SetSmoothing(settings);
    SetTextureFilters(settings);
    SetCapability(GL_CULL_FACE, settings.backfaceculling != 0);
    SetCapability(GL_DITHER, settings.dither != 0);
    gl.PolygonMode(GL_FRONT_AND_BACK, PolygonModeFor(settings.polymode));
    gl.ShadeModel(settings.shademode == 1 ? GL_SMOOTH : GL_FLAT);
    if (settings.polymode == kPolyTextured) {
        gl.Enable(GL_TEXTURE_2D);
        SetTextureFilters(settings);
    } else {
        gl.Disable(GL_TEXTURE_2D);
    }
}

void SetProjectionAndCamera(const Camera& view, const ViewState& viewState, float aspect) {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Perspective(view.fov, aspect, viewState.zNear, viewState.zFar);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // From here on every position, light positions included, is in world coordinates.
    gl.LookAt(view.eye.x, view.eye.y, view.eye.z, view.target.x, view.target.y, view.target.z,
              view.up.x, view.up.y, view.up.z);
}

GLenum LightNumber(int offset) { return static_cast<GLenum>(GL_LIGHT0 + offset); }

int MaxLights() {
    GLint maxLights = 8; // the least GL guarantees
    gl.GetIntegerv(GL_MAX_LIGHTS, &maxLights);
    return maxLights;
}

// Lights from GL_LIGHT0 + first up to the last GL offers are switched off, so a light an
// earlier frame used (for a scene with more lights) does not shine into this one.
void DisableLightsFrom(int first, int maxLights) {
    for (int offset = first; offset < maxLights; ++offset) gl.Disable(LightNumber(offset));
}

void SetHeadlight(const Camera& view) {
    for (GLenum light = GL_LIGHT2; light <= GL_LIGHT7; ++light) gl.Disable(light);
    gl.Enable(GL_LIGHT1);
    const float position[4] = {view.eye.x, view.eye.y, view.eye.z, 1.0f}; // positional, at the eye
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gl.Lightfv(GL_LIGHT1, GL_POSITION, position);
    gl.Lightfv(GL_LIGHT1, GL_DIFFUSE, white);
    gl.Lightfv(GL_LIGHT1, GL_SPECULAR, white);
    gl.Lightf(GL_LIGHT1, GL_SPOT_CUTOFF, kNoCutoff);
    DisableLightsFrom(8, MaxLights()); // beyond GL_LIGHT7, where GL offers more
}

// Scene light i goes to GL_LIGHT1 + i; GL_LIGHT0 is never used. Every light is positional,
// whatever its type; only spot lights (type 1) get a direction and a cone.
void SetSceneLights(const Scene& scene) {
    gl.Disable(GL_LIGHT1);
    const int maxLights = MaxLights();
    const int used = std::min(maxLights - 1, scene.lightCount());
    for (int i = 0; i < used; ++i) {
        const Light& light = scene.lights[static_cast<size_t>(i)];
        const GLenum number = LightNumber(1 + i);
        gl.Enable(number);
        const float position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
        const float color[4] = {light.color.x, light.color.y, light.color.z, 1.0f};
        gl.Lightfv(number, GL_POSITION, position);
        gl.Lightfv(number, GL_DIFFUSE, color);
        gl.Lightfv(number, GL_SPECULAR, color);
        float cutoff = kNoCutoff;
        if (light.type == kSpotLight) {
            gl.Lightfv(number, GL_SPOT_DIRECTION, &light.direction.x);
            cutoff = SpotCutoffDegrees(light.cosFalloff);
        }
        gl.Lightf(number, GL_SPOT_CUTOFF, cutoff);
    }
    DisableLightsFrom(1 + std::max(used, 0), maxLights);
}

void SetLighting(const Scene& scene, const DisplaySettings& settings) {
    if (settings.polymode <= kPolyWireframe) {
        // Points and lines in the inverse of the clear colour always stand out.
        const Vec3& background = scene.background;
        gl.Color3f(1.0f - background.x, 1.0f - background.y, 1.0f - background.z);
        gl.Disable(GL_LIGHTING);
        return;
    }
    gl.Enable(GL_LIGHTING);
    gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const float ambient[4] = {scene.ambient.x, scene.ambient.y, scene.ambient.z, 1.0f};
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    if (settings.headlight != 0) {
        SetHeadlight(scene.view);
    } else {
        SetSceneLights(scene);
    }
}

} // namespace

float SpotCutoffDegrees(float cosFalloff) {
    if (std::isnan(cosFalloff)) return kNoCutoff;
    const double cosine = std::clamp(static_cast<double>(cosFalloff), -1.0, 1.0);
    const double degrees = std::acos(cosine) * kRadiansToDegrees;
    // GL accepts 0..90 or 180; anything else is refused and the light would keep the
    // cut-off an earlier frame gave it.
    if (degrees > 90.0) return kNoCutoff;
    return static_cast<float>(degrees);
}

void RenderScene(const Scene& scene, const ViewState& viewState, const DisplaySettings& settings,
                 float aspect) {
    // Objects of textures the scene no longer has (or has replaced) go first, so opening
    // file after file keeps only the textures of the one shown.
    if (TextureObjects* objects = CurrentTextureObjects()) objects->DropStale(scene);
    ClearToBackground(scene.background);
    SetRasterState(settings);
    SetProjectionAndCamera(scene.view, viewState, aspect);
    gl.Enable(GL_DEPTH_TEST);
    SetLighting(scene, settings);
    for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next) {
        DrawObject(scene, *object, settings);
    }
}

} // namespace vistrel
