// Ray tracing and local illumination (see Shading.h).

#include "raytrace/Shading.h"

#include "raytrace/TextureSampling.h"
#include "scene/MapCoords.h"

#include <algorithm>
#include <cmath>

namespace vistrel {

namespace {

// Compared channel by channel; one channel above it is enough to go on. With a reflection of 0.2 a
// ray of weight 1 gives a child of 0.2, which is traced, and a grandchild of 0.04, which is not.
constexpr float kWeightThreshold = 0.05f;  // a secondary ray this faint is not traced
constexpr float kOpaqueBelow = 0.01f;      // an occluder this transparent or less blocks light
constexpr int kRepeatedPowerLimit = 4096;  // beyond this exponent the specular power uses pow

Vec3 Rgb(const float colour[4]) { return {colour[0], colour[1], colour[2]}; }
Vec3 UnitColour(Rgb8 texel) { return {texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f}; }

bool AnyAbove(Vec3 v, float threshold) { return v.x > threshold || v.y > threshold || v.z > threshold; }

float Clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; } // NaN -> 0


// Null when the slot has no texture to sample, and the callers then do without the map.
// ApplyBumpMap dereferences the texture unchecked because its map has passed through here.
const MaterialMap* MapWithTexture(const Scene& scene, const Material& material, int slot) {
    const MaterialMap& map = material.maps[slot];
    return scene.textureOf(map) != nullptr ? &map : nullptr;
}

// The transparency light and transmitted rays see: the inverted luminance of the
// opacity map (its amount not applied), else the material's transparency.
float TransmittedTransparency(const TraceContext& context, const Material& material, float u, float v) {
    if (const MaterialMap* opacity = MapWithTexture(context.scene, material, kMapOpacity)) {
        const Rgb8 texel = SampleMap(context.scene, *opacity, u, v, context.textureInterpolation);
        return static_cast<float>(255 - Luminance(texel.r, texel.g, texel.b)) / 255.0f;
    }
    return material.transparency;
}

// The surface transparency of the shaded point: as above, with the map's amount applied.
float SurfaceTransparency(const TraceContext& context, const Material& material, float u, float v) {
    if (const MaterialMap* opacity = MapWithTexture(context.scene, material, kMapOpacity)) {
        // With L = 55 and an amount of 50 the result is 200 * 50 / 25500, about 0.39;
        // TransmittedTransparency gives 0.78 for the same texel.
        const Rgb8 texel = SampleMap(context.scene, *opacity, u, v, context.textureInterpolation);
        // (255 - L) / 255 * amount / 100
        return static_cast<float>(255 - Luminance(texel.r, texel.g, texel.b)) * static_cast<float>(opacity->amount) *
               0.000039215687f;
    }
    return material.transparency;
}

// (-s)^n by n repeated multiplications, n the integer part of shininess x 100 (a float
// product, so that 0.02 gives 2); a negative n counts as 0.
float SpecularPower(float base, float shininess) {
    const float exponent = std::trunc(shininess * 100.0f);
    if (!(exponent > 0.0)) return 1.0f;
    if (exponent > kRepeatedPowerLimit) return std::pow(base, exponent);
    float power = 1.0f;
    for (int i = 0; i < static_cast<int>(exponent); ++i) power *= base;
    return power;
}

// Tilts the normal by the bump map's luminance slopes at (u, v).
void ApplyBumpMap(const TraceContext& context, const OctreeFace& face, const MaterialMap& bump, Vec3 hitPoint,
                  float u, float v, Vec3& normal) {
    const Texture& texture = *context.scene.textureOf(bump);
    float bu = u, bv = v;
    // Works on copies: BumpTangents below needs the face's own u and v, before the map's
    // transform.
    TransformMapCoords(bu, bv, bump);
    const float x = static_cast<float>(texture.width) * bu, y = static_cast<float>(texture.height) * bv;
    const bool interpolate = context.textureInterpolation;
    auto luminanceAt = [&](float sx, float sy) {
        const Rgb8 texel = SampleTexture(texture, sx, sy, interpolate);
        return Luminance(texel.r, texel.g, texel.b);
    };
    const int dU = luminanceAt(x + 1, y) - luminanceAt(x - 1, y);
    const int dV = luminanceAt(x, y + 1) - luminanceAt(x, y - 1);
    if (dU == 0 && dV == 0) return;
    Vec3 tangentU, tangentV;
    BumpTangents(*face.face, *face.owner, hitPoint, u, v, tangentU, tangentV);
    const Vec3 tilt = tangentU * (static_cast<float>(dU) / 255.0f) + tangentV * (static_cast<float>(dV) / 255.0f);
    // dU = 51 with an amount of 50 takes 0.2 * 0.5 = 0.1 of tangentU off the normal, so it leans
    // away from the brighter side.
    normal -= tilt * static_cast<float>(bump.amount) / 100.0f;
    Normalize(normal);
}

// Walks from the light towards the shaded point: true when the light reaches it, with
// `lightColour` dimmed and tinted by the transparent faces on the way.
bool LightReaches(const TraceContext& context, int32_t shadedFace, Vec3 lightPosition, Vec3 towardsPoint,
                  Vec3& lightColour) {
    const COctree& tree = context.tree;
    Vec3 origin = lightPosition;
    // Runs once more than kMaxShadowOccluders, so that after that many transparent faces the walk
    // can still arrive at the shaded one.
    for (int occluders = 0; occluders <= kMaxShadowOccluders; ++occluders) {
        Vec3 hit;
        float distance;
        // Nothing when the ray misses the root's box or meets no face.
        const int32_t found = FindFirstHit(tree, origin, towardsPoint, context.backFaces, hit, distance);
        if (found == kNoFace) return false;
        if (found == shadedFace) return true;
        if (hit == origin) return false; // the walk no longer moves: treat the light as blocked

        const OctreeFace& occluder = tree.face(found);
        float u = 0.0f, v = 0.0f;
        Vec3 unusedNormal;
        InterpolateSurface(*occluder.face, *occluder.owner, occluder.owner->hasTexCoords != 0, hit, unusedNormal, u,
                           v);
        origin = hit;
        const Material& material = *occluder.material;
        const float transparency = TransmittedTransparency(context, material, u, v);
        if (transparency < kOpaqueBelow) return false;
        Vec3 filter = Rgb(material.diffuse);
        if (const MaterialMap* texture = MapWithTexture(context.scene, material, kMapTexture))
            filter = UnitColour(SampleMap(context.scene, *texture, u, v, context.textureInterpolation));
        // White light through a pure red face of transparency 0.5: passed is 0.5 per channel, red
        // becomes 0.5 + 0.25 = 0.75 and the others stay at 0.5.
        const Vec3 passed = lightColour * transparency;
        lightColour = passed + Multiply(passed * (1.0f - transparency), filter);
        lightColour = {Clamp01(lightColour.x), Clamp01(lightColour.y), Clamp01(lightColour.z)};
    }
    return false;
}

// Lets the headlight and the scene's lights go through the same LightContribution; with a null
// spot no cone is applied.
struct LightSource {
    Vec3 position;
    Vec3 colour;
    const Light* spot = nullptr; // the scene light when it is a spot
};

// The diffuse and specular light one source adds at the point, zero when it is hidden.
Vec3 LightContribution(const TraceContext& context, int32_t face, const Material& material, LightSource light,
                       Vec3 hitPoint, Vec3 normal, Vec3 rayDirection, Vec3 diffuseColour) {
    Vec3 towardsPoint = hitPoint - light.position; // from the light to the point
    Normalize(towardsPoint);
    Vec3 colour = light.colour;
    if (context.castShadows && !LightReaches(context, face, light.position, towardsPoint, colour)) return {};
    if (light.spot != nullptr) {
        // Cosines, so a larger value lies nearer the axis. With cosFalloff 0.5 and cosHotspot 0.9,
        // a = 0.7 gives half the light. The division is reached only with cosFalloff <= a <
        // cosHotspot, so its divisor is positive.
        const float a = Dot(light.spot->direction, towardsPoint);
        if (a < light.spot->cosFalloff) colour = {};
        else if (a < light.spot->cosHotspot)
            colour = colour * (a - light.spot->cosFalloff) / (light.spot->cosHotspot - light.spot->cosFalloff);
    }
    // Both directions run towards the surface, so light and viewer are on the same side when the
    // two products have the same sign.
    const float nl = Dot(normal, towardsPoint);
    const float nv = Dot(normal, rayDirection);
    if (nl * nv < 0.0f) return {}; // the light is on the other side of the surface from the viewer
    const float diffuseFactor = std::fabs(nl);
    // The light's direction reflected at the surface; s is negative when it goes back towards the
    // viewer, and -s is then the cosine of the angle between them.
    Vec3 mirror = towardsPoint - normal * (2.0f * nl);
    Normalize(mirror);
    const float s = Dot(mirror, rayDirection);
    const float specularFactor =
        s > 0.0f ? 0.0f : SpecularPower(-s, material.shininess) * material.shininessStrength;
    // diffuseColour arrives already reduced by the transparency, while the highlight keeps its
    // full strength on a transparent surface.
    return Multiply(colour, diffuseColour * diffuseFactor + Rgb(material.specular) * specularFactor);
}

} // namespace

// Finds the hit point's weights in the triangle by dropping one coordinate axis and solving hit -
// v0 = beta * (v1 - v0) + gamma * (v2 - v0) in the other two. Without texture coordinates u and v
// are left untouched, so callers set them first.
void InterpolateSurface(const Face& face, const MeshObject& owner, bool withTexCoords, Vec3 hitPoint, Vec3& normal,
                        float& u, float& v) {
    // Projecting along the normal's dominant axis keeps the flattened triangle from collapsing to
    // a line.
    const int dominant = DominantAxisOf(face.normal);
    const int a = dominant == 0 ? 1 : 0;
    const int b = dominant == 2 ? 1 : 2;
    const Vertex& v0 = *face.vertices[0];
    const Vertex& v1 = *face.vertices[1];
    const Vertex& v2 = *face.vertices[2];
    const float x1 = Component(v1.position, a) - Component(v0.position, a);
    const float y1 = Component(v1.position, b) - Component(v0.position, b);
    const float x2 = Component(v2.position, a) - Component(v0.position, a);
    const float y2 = Component(v2.position, b) - Component(v0.position, b);
    const float pa = Component(hitPoint, a) - Component(v0.position, a);
    const float pb = Component(hitPoint, b) - Component(v0.position, b);
    // For corners (0,0), (4,0), (0,2) and the point (1,1): den = -8, gamma = -4 / -8 = 0.5 and
    // beta = -2 / -8 = 0.25, which leaves 0.25 for v0.
    const float den = x2 * y1 - y2 * x1;
    const float gamma = (pa * y1 - pb * x1) / den;
    const float beta = -(pa * y2 - pb * x2) / den;
    normal = v0.normal + (v1.normal - v0.normal) * beta + (v2.normal - v0.normal) * gamma;
    Normalize(normal);
    if (!withTexCoords) return;
    const float* t0 = owner.texCoordOf(v0);
    const float* t1 = owner.texCoordOf(v1);
    const float* t2 = owner.texCoordOf(v2);
    u = t0[0] + (t1[0] - t0[0]) * beta + (t2[0] - t0[0]) * gamma;
    v = t0[1] + (t1[1] - t0[1]) * beta + (t2[1] - t0[1]) * gamma;
}

// Gives the directions on the face in which u and v grow, found by inverting the mapping from the
// face's edges to texture space. They are of unit length but need not be at right angles.
void BumpTangents(const Face& face, const MeshObject& owner, Vec3 hitPoint, float u, float v, Vec3& tangentU,
                  Vec3& tangentV) {
    const Vec3 p0 = face.vertices[0]->position;
    const Vec3 e1 = face.vertices[1]->position - p0;
    const Vec3 e2 = face.vertices[2]->position - p0;
    const float* t0 = owner.texCoordOf(*face.vertices[0]);
    const float* t1 = owner.texCoordOf(*face.vertices[1]);
    const float* t2 = owner.texCoordOf(*face.vertices[2]);
    const float ds1 = t1[0] - t0[0], dt1 = t1[1] - t0[1];
    const float ds2 = t2[0] - t0[0], dt2 = t2[1] - t0[1];
    const float det = ds1 * dt2 - dt1 * ds2;
    // The unit vector from the hit point to the point of the plane at texture offset
    // (cu, cv) from corner 0.
    auto towards = [&](float cu, float cv) {
        const float gamma = (ds1 * cv - cu * dt1) / det;
        const float beta = (cu * dt2 - ds2 * cv) / det;
        Vec3 direction = p0 - hitPoint + e1 * beta + e2 * gamma;
        Normalize(direction);
        return direction;
    };
    // The hit point's own offset plus a step of 0.01 in u; the result is normalized, so the step
    // does not set its length.
    tangentU = towards(u - t0[0] + 0.01f, v - t0[1]);
    tangentV = towards(u - t0[0], v - t0[1] + 0.01f);
}

// Splits the ray into its parts along and across the normal and scales the part across by the
// ratio of the indices. A normal pointing along the ray swaps the ratio. On false `refracted` is
// not written.
bool RefractDirection(Vec3 direction, Vec3 normal, Vec3& refracted, float ior1, float ior2) {
    const float c1 = -Dot(normal, direction);
    const float eta = c1 > 1e-10f ? ior1 / ior2 : ior2 / ior1;
    const Vec3 t = (direction + normal * c1) * eta;
    // The squared sine of the refracted angle. From 1 into 1.5 at 30 degrees t is 0.5 / 1.5 = 0.33
    // long and s = 0.11; from 1.5 into 1 at 45 degrees s = 1.125 and nothing passes.
    const float s = Dot(t, t);
    // Total internal reflection; an infinite ratio (an index of 0) gives an infinite or
    // undefined s and counts as total reflection too.
    if (!(s < 1.0f)) return false;
    float k = std::sqrt(1.0f - s);
    // With the normal pointing along the ray, the sign must turn for the result to keep going
    // forward.
    if (c1 < 1e-10f) k = -k;
    refracted = t - normal * k;
    return true;
}

// Adds up the local light at the hit point, without reflected or refracted rays. `normal` is both
// input and output: a bump map tilts it here, and TraceRay then sends its child rays by the tilted
// normal.
Vec3 ShadeHit(const TraceContext& context, int32_t faceIndex, Vec3 hitPoint, Vec3& normal, Vec3 rayDirection, float u,
              float v) {
    const Scene& scene = context.scene;
    const OctreeFace& face = context.tree.face(faceIndex);
    const Material& material = *face.material;
    const bool interpolate = context.textureInterpolation;

    Vec3 diffuse = Rgb(material.diffuse);
    const float transparency = SurfaceTransparency(context, material, u, v);
    if (const MaterialMap* texture = MapWithTexture(scene, material, kMapTexture)) {
        const Rgb8 texel = SampleMap(scene, *texture, u, v, interpolate);
        diffuse = {diffuse.x * texel.r / 255.0f, diffuse.y * texel.g / 255.0f, diffuse.z * texel.b / 255.0f};
    }
    Vec3 selfIllumination{material.selfIllumination, material.selfIllumination, material.selfIllumination};
    if (const MaterialMap* glow = MapWithTexture(scene, material, kMapSelfIllumination))
        selfIllumination = UnitColour(SampleMap(scene, *glow, u, v, interpolate)) * (glow->amount * 0.01f);
    if (const MaterialMap* bump = MapWithTexture(scene, material, kMapBump))
        ApplyBumpMap(context, face, *bump, hitPoint, u, v, normal);

    // Done before the light loop, so the factor is not repeated per light; self-illumination is
    // reduced with it, ambient light is not.
    diffuse *= 1.0f - transparency; // once per shaded point
    Vec3 colour;
    if (context.headlight) {
        colour += LightContribution(context, faceIndex, material, {context.headlightPosition, {1, 1, 1}}, hitPoint,
                                    normal, rayDirection, diffuse);
    } else {
        for (const Light& light : scene.lights) {
            const LightSource source{light.position, light.color, light.type == kSpotLight ? &light : nullptr};
            colour += LightContribution(context, faceIndex, material, source, hitPoint, normal, rayDirection, diffuse);
        }
    }
    colour += Multiply(diffuse, selfIllumination) + Multiply(Rgb(material.ambient), scene.ambient);
    return colour;
}

// Adds the ray's whole contribution to `accumulator`: the local colour times the weight, then the
// reflected and refracted rays by recursion. Weights multiply along the path, and the recursion
// stops when a ray misses, the depth runs out or the weight gets too faint.
void TraceRay(const TraceContext& context, Ray& ray, Vec3& accumulator) {
    const Vec3 direction = ray.direction;
    Vec3 hitPoint;
    float distance;
    const int32_t hit = FindFirstHit(context.tree, ray.origin, direction, context.backFaces, hitPoint, distance);
    if (hit == kNoFace) {
        accumulator += Multiply(ray.weight, context.scene.background);
        return;
    }
    const OctreeFace& face = context.tree.face(hit);
    const Material& material = *face.material;
    Vec3 normal;
    float u = 0.0f, v = 0.0f;
    InterpolateSurface(*face.face, *face.owner, face.owner->hasTexCoords != 0, hitPoint, normal, u, v);
    if (Dot(normal, direction) > 0.0f) normal = -normal; // face the arriving ray

    const Vec3 local = ShadeHit(context, hit, hitPoint, normal, direction, u, v);
    const float transparency = TransmittedTransparency(context, material, u, v);
    accumulator += Multiply(ray.weight, local);

    // Lowered before the ray is copied, so both children get the reduced depth. A depth of 1 gives
    // the local colour only.
    if (--ray.depth <= 0) return;
    if (material.reflection > 0.0f) {
        Ray child = ray;
        child.origin = hitPoint;
        child.weight = ray.weight * material.reflection;
        if (AnyAbove(child.weight, kWeightThreshold)) {
            child.direction = direction - normal * (2.0f * Dot(direction, normal));
            Normalize(child.direction);
            TraceRay(context, child, accumulator);
        }
    }
    if (transparency != 0.0f) {
        Ray child = ray;
        child.origin = hitPoint;
        child.weight = ray.weight * transparency;
        // The weight is tested first, so a faint ray costs no refraction; on total internal
        // reflection nothing is added.
        if (AnyAbove(child.weight, kWeightThreshold) &&
            RefractDirection(direction, normal, child.direction, 1.0f, material.refraction))
            TraceRay(context, child, accumulator);
    }
}

} // namespace vistrel
