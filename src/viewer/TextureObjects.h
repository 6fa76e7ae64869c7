#pragma once
// The GL texture objects of one GL context: one per scene texture that has been drawn,
// made at its first binding and kept across frames, so a texture's image crosses to GL
// once rather than at every material binding. An object is uploaded again only when its
// texture's GL copy changes (Texture::glVersion), and deleted when its texture is gone
// (the scene was cleared or replaced) or the context is destroyed.
//
// Each OffscreenSurface owns one and makes it the calling thread's current set when it
// makes its context current; BindMaterial draws through the current set.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace vistrel {

struct Scene;
struct Texture;

class TextureObjects {
public:
    TextureObjects() = default;
    TextureObjects(const TextureObjects&) = delete;
    TextureObjects& operator=(const TextureObjects&) = delete;

    // Binds the object of scene texture `index`, making it or uploading the image again
    // when the texture's GL copy is not the one the object holds. `texture` has a GL copy
    // of at least glWidth x glHeight pixels. Precondition: this set's context is current.
    void Bind(int32_t index, const Texture& texture);

    // Deletes the objects whose texture is no longer in `scene`, or no longer holds the
    // image the object was made from. Called once a frame, before anything is drawn.
    void DropStale(const Scene& scene);

    // Deletes every object. Precondition: this set's context is current.
    void DeleteAll();
    // Forgets every object without a GL call: for a context that is destroyed while not
    // current, which frees its objects with it.
    void Forget();

    // The number of objects held, for tests and reports.
    int count() const;

private:
    struct Entry {
        GLuint name = 0; // 0 = no object for this texture index
        uint64_t version = 0;
    };
    void Delete(Entry& entry);

    std::vector<Entry> entries_; // by scene texture index
};

// Specifies the texture's GL copy as the bound texture's image: RGB when bytesPerPixel
// is 3, one grey (or palette index) byte otherwise.
void UploadGlCopy(const Texture& texture);

// The set of the context made current last on this thread by an OffscreenSurface, or
// null when none is (BindMaterial then specifies the image at every binding).
TextureObjects* CurrentTextureObjects();
void SetCurrentTextureObjects(TextureObjects* objects);

} // namespace vistrel
