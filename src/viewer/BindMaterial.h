#pragma once
// Hands one material to GL: its colours on both faces and, in the textured mode, the
// small GL copy of its diffuse texture.

namespace vistrel {

struct Material;
struct Scene;

// Sets ambient, diffuse, specular (scaled by shininessStrength), shininess (x100) and
// emission (diffuse x selfIllumination) on GL_FRONT_AND_BACK. When `textured` is set and
// map slot 0 names a loaded texture whose GL copy exists, binds that texture's object
// (TextureObjects.h: uploaded at its first binding and again only when the copy
// changes), sets its filters (linear when `interpolate`, else nearest) and enables
// GL_TEXTURE_2D; otherwise disables GL_TEXTURE_2D, so the faces are drawn lit and
// untextured. The texture is looked up at every call, so one that completes later shows
// at the next paint. Precondition: a GL context is current.
void BindMaterial(const Scene& scene, const Material& material, bool textured, bool interpolate);

} // namespace vistrel
