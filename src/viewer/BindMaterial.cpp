#include "viewer/BindMaterial.h"

#include "scene/Scene.h"
#include "viewer/GlApi.h"
#include "viewer/TextureObjects.h"

#include <cstddef>

namespace vistrel {

namespace {

// The GL copy of slot 0's texture, or null when it cannot be drawn yet: no texture at
// that index, its copy not made yet, or a copy smaller than its stated size (GL would
// read past the end of it).
const Texture* DrawableTexture(const Scene& scene, const Material& material) {
    const Texture* texture = scene.textureOf(material.maps[kMapTexture]);
    if (texture == nullptr || texture->glPixels.empty()) return nullptr;
    if (texture->glWidth <= 0 || texture->glHeight <= 0) return nullptr;
    const std::size_t components = texture->bytesPerPixel == 3 ? 3 : 1;
    const std::size_t needed = static_cast<std::size_t>(texture->glWidth) *
                               static_cast<std::size_t>(texture->glHeight) * components;
    if (texture->glPixels.size() < needed) return nullptr;
    return texture;
}

// The texture's object when the context keeps them; otherwise (a context no surface
// made current) its image is specified again, into the context's default texture.
void BindTexture(const Texture& texture, int32_t index, bool interpolate) {
    if (TextureObjects* objects = CurrentTextureObjects()) {
        objects->Bind(index, texture);
    } else {
        UploadGlCopy(texture);
    }
    // Filters belong to the object: set at every binding, so a change of the setting
    // shows at the next paint. No mipmaps are ever made, so neither filter uses one.
    const GLint filter = interpolate ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.Enable(GL_TEXTURE_2D);
}

} // namespace

void BindMaterial(const Scene& scene, const Material& material, bool textured, bool interpolate) {
    const float strength = material.shininessStrength;
    const float specular[4] = {material.specular[0] * strength, material.specular[1] * strength,
                               material.specular[2] * strength, material.specular[3]};
    // Self-illumination glows in the diffuse colour; the alpha is the specular one.
    const float glow = material.selfIllumination;
    const float emission[4] = {material.diffuse[0] * glow, material.diffuse[1] * glow,
                               material.diffuse[2] * glow, material.specular[3]};

    gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess * 100.0f);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);

    const Texture* texture = textured ? DrawableTexture(scene, material) : nullptr;
    if (texture != nullptr) {
        BindTexture(*texture, material.maps[kMapTexture].textureIndex, interpolate);
    } else {
        gl.Disable(GL_TEXTURE_2D); // drawn lit and untextured
    }
}

} // namespace vistrel
