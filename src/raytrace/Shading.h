#pragma once
// Turning rays into colour. TraceRay follows one ray: the first face it meets is shaded
// (ShadeHit) and, while the ray's depth budget and weight allow, a reflected and then a
// transmitted ray go on from the hit point. ShadeHit is the local illumination: the
// diffuse colour (from a texture map too), transparency (from an opacity map too),
// self-illumination (from a map too), a bump map tilting the normal, and per light a
// diffuse and a specular term behind a shadow walk that passes transparent faces and
// takes on their colour.
//
// Colours are RGB in units where 1 is full intensity and are not clamped while tracing;
// the render driver clamps them into bytes. Nothing here keeps state or allocates, so
// any number of threads may trace at once while the scene stays unchanged.
//
// Choices this tracer makes where the rules leave room:
// - The diffuse colour is reduced by the surface transparency once per shaded point:
//   every light and the self-illumination term see Kd (1 - T).
// - The bump tangents are taken at the interpolated (u, v), so they follow the
//   surface's texture axes whatever the bump map's offsets, rotation and scale.
// - A negative shininess gives the specular factor of shininess 0.
// - A shadow walk gives up (the light is blocked) after kMaxShadowOccluders transparent
//   faces, or when a step no longer moves its origin (faces at coordinates so large that
//   0.01 is lost in rounding), so no walk runs forever.

#include "raytrace/Octree.h"
#include "raytrace/RayQueries.h"
#include "scene/Scene.h"
#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

inline constexpr int kMaxShadowOccluders = 256;

struct Ray {
    int32_t depth = 1; // remaining depth budget; a primary ray starts with the max ray depth
    Vec3 origin;
    Vec3 direction;    // unit
    Vec3 weight{1.0f, 1.0f, 1.0f}; // factor on everything the ray contributes
};

// What one render traces with. Taken once when the render starts; nothing changes it
// during the render.
struct TraceContext {
    const Scene& scene;
    const COctree& tree;
    BackFaces backFaces = BackFaces::Visible;
    bool castShadows = true;
    bool headlight = true;             // one white light at headlightPosition instead of the scene's lights
    bool textureInterpolation = false;
    Vec3 headlightPosition;
};

// Adds the colour seen along the ray, times its weight, to `accumulator`. The ray's depth
// is decremented in place.
void TraceRay(const TraceContext& context, Ray& ray, Vec3& accumulator);

// The local illumination at hitPoint of the face (index into the tree's face table),
// seen along rayDirection. `normal` faces the arriving ray; on return it holds the
// bump-mapped normal when the material has a bump map.
Vec3 ShadeHit(const TraceContext& context, int32_t face, Vec3 hitPoint, Vec3& normal, Vec3 rayDirection, float u,
              float v);

// The smooth normal (unit) and, when withTexCoords, the texture coordinates at a point
// of the face, interpolated over the plane that drops the normal's dominant axis. u and
// v are left alone without texture coordinates. A degenerate face gives non-finite
// values, which only affect the pixels that see it.
void InterpolateSurface(const Face& face, const MeshObject& owner, bool withTexCoords, Vec3 hitPoint, Vec3& normal,
                        float& u, float& v);

// Unit directions on the face's plane from hitPoint in which the texture coordinate u,
// respectively v, grows.
void BumpTangents(const Face& face, const MeshObject& owner, Vec3 hitPoint, float u, float v, Vec3& tangentU,
                  Vec3& tangentV);

// The direction of a ray refracted at a surface with `normal` facing it, going from a
// medium of index ior1 into one of ior2. False on total internal reflection, and for an
// ior2 of 0 (which makes the ratio infinite): `refracted` is then not written.
bool RefractDirection(Vec3 direction, Vec3 normal, Vec3& refracted, float ior1, float ior2);

} // namespace vistrel
