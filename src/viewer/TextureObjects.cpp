/*
 * Keeps GL texture objects in a vector indexed by scene texture, each beside the version of the
 * image last uploaded to it. Bind compares that version with the texture's to choose between
 * uploading and merely binding, and DropStale compares it to decide what to delete. Name 0 marks
 * an entry without an object, so giving up an object resets or drops its entry.
 */
#include "viewer/TextureObjects.h"

#include "scene/Scene.h"
#include "viewer/GlApi.h"

#include <algorithm>
#include <cstddef>

namespace vistrel {

namespace {

thread_local TextureObjects* currentObjects = nullptr;

} // namespace

void UploadGlCopy(const Texture& texture) {
    const bool rgb = texture.bytesPerPixel == 3;
    gl.TexImage2D(GL_TEXTURE_2D, 0, rgb ? 3 : 1, texture.glWidth, texture.glHeight, 0,
                  rgb ? GL_RGB : GL_LUMINANCE, GL_UNSIGNED_BYTE, texture.glPixels.data());
}

void TextureObjects::Bind(int32_t index, const Texture& texture) {
    const std::size_t at = static_cast<std::size_t>(index);
    // Done before the reference below is taken, since growing may move the entries. Index 5 on an
    // empty vector makes six entries; the other five keep name 0.
    if (at >= entries_.size()) entries_.resize(at + 1);
    Entry& entry = entries_[at];
    if (entry.name == 0) {
        gl.GenTextures(1, &entry.name);
        gl.BindTexture(GL_TEXTURE_2D, entry.name);
        // A new object starts with GL's defaults, not with the context's one-time state;
        // textures repeat across a face.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        UploadGlCopy(texture);
        entry.version = texture.glVersion;
        return;
    }
    gl.BindTexture(GL_TEXTURE_2D, entry.name);
    // An unstamped texture (its copy made without MarkGlCopyChanged) cannot tell a change
    // from none, so its image is specified again each time.
    if (entry.version != texture.glVersion || texture.glVersion == 0) {
        UploadGlCopy(texture);
        entry.version = texture.glVersion;
    }
}

void TextureObjects::DropStale(const Scene& scene) {
    const std::size_t kept = std::min(entries_.size(), static_cast<std::size_t>(scene.textureCount()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == 0) continue;
        // With 10 entries and a scene of 4 textures, kept is 4 and entries 4 to 9 go. Testing i >=
        // kept first keeps scene.textures from being read past its end.
        if (i >= kept || entries_[i].version != scene.textures[i].glVersion) Delete(entries_[i]);
    }
    entries_.resize(kept);
}

void TextureObjects::DeleteAll() {
    for (Entry& entry : entries_) {
        if (entry.name != 0) Delete(entry);
    }
    entries_.clear();
}

void TextureObjects::Forget() { entries_.clear(); }

int TextureObjects::count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.name != 0; }));
}

void TextureObjects::Delete(Entry& entry) {
    gl.DeleteTextures(1, &entry.name);
    entry = Entry{};
}

TextureObjects* CurrentTextureObjects() { return currentObjects; }

void SetCurrentTextureObjects(TextureObjects* objects) { currentObjects = objects; }

} // namespace vistrel
