#pragma once
// Hands one material to GL: its colours on both faces and, in the textured mode, the
// small GL copy of its diffuse texture.

namespace vistrel {

struct Material;
struct Scene;

// Sets ambient, diffuse, specular (scaled by shininessStrength), shininess (x100) and
// emission (diffuse x selfIllumination) on GL_FRONT_AND_BACK. When `textured` is set and
// map slot 0 names a loaded texture whose GL copy exists, uploads that copy and enables
// GL_TEXTURE_2D; otherwise uploads an empty image and disables GL_TEXTURE_2D, so the
// faces are drawn lit and untextured. The image is specified again on every call: no
// texture object is kept, and a texture that completes later shows at the next paint.
// Precondition: a GL context is current.
void BindMaterial(const Scene& scene, const Material& material, bool textured);

} // namespace vistrel
