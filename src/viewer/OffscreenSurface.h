#pragma once
// The off-screen drawing surface: an OSMesa context rendering into a colour buffer of
// our own (RGBA, 8 bits a channel) with a 32-bit depth buffer, of exactly the size of
// the area being painted. The host copies the finished pixels to its widget. The first
// surface built in a process loads the OSMesa library (GlLibrary.h).
//
// Typical paint:
//     if (!surface.MakeCurrent(width, height)) { show surface.error(); return; }
//     RenderScene(scene, viewState, settings, surface.aspect());
//     surface.Finish();
//     surface.CopyRowsTopDown(image.bits(), image.bytesPerLine());

#include "viewer/TextureObjects.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

class OffscreenSurface {
public:
    static constexpr int kBytesPerPixel = 4; // R, G, B, A

    OffscreenSurface() = default;
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // Makes this surface's context current on the calling thread, so that several
    // surfaces in one process each draw into their own buffer. A size other than the
    // last one (or the first call) builds a new context and buffer, applies the
    // one-time GL state and recomputes aspect(). Negative sizes count as 0; an empty
    // size is drawn into a 1 x 1 buffer GL needs but reports no pixels.
    // Returns false when GL cannot render here (error() says why); the caller must not
    // draw then. A failed build is tried again at the next call.
    bool MakeCurrent(int width, int height);

    // Waits until GL has finished the frame, so the pixels are complete.
    void Finish() const;

    // Frees the context and the buffer; the next MakeCurrent builds them again.
    void Release();

    bool ready() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    // When the OSMesa library could not be loaded, the loader's reason (it names the
    // file); empty otherwise. error() says the same in a sentence.
    const std::string& libraryError() const { return libraryError_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // width / height, 1.0 when the height is 0.
    float aspect() const { return aspect_; }
    // Number of contexts built so far (a resize costs one).
    int contextBuilds() const { return contextBuilds_; }
    // The texture objects of the current context; emptied when the context goes.
    const TextureObjects& textureObjects() const { return textureObjects_; }

    // The frame as GL leaves it: width x height RGBA pixels, bottom row first.
    // Empty for an empty size.
    const uint8_t* pixels() const;
    std::size_t pixelBytes() const;
    // RGBA of pixel (x, y), y counted from the bottom row as GL does. Bounds are the
    // caller's to respect.
    const uint8_t* pixelAt(int x, int y) const;

    // Copies the frame with the top row first (the order of images and widgets);
    // `destinationStride` bytes from one destination row to the next (>= width * 4).
    void CopyRowsTopDown(uint8_t* destination, std::size_t destinationStride) const;
    std::vector<uint8_t> RowsTopDown() const;

private:
    bool Build(int width, int height);
    bool BindBuffer();
    bool CheckRendererWorks();
    void ApplyOneTimeState();
    void DestroyContext();

    TextureObjects textureObjects_;
    void* context_ = nullptr; // OSMesaContext, kept opaque so callers need no GL header
    std::vector<uint8_t> buffer_;
    int width_ = 0;
    int height_ = 0;
    int bufferWidth_ = 0;  // at least 1: OSMesa needs a non-empty buffer
    int bufferHeight_ = 0;
    float aspect_ = 1.0f;
    int contextBuilds_ = 0;
    std::string error_;
    std::string libraryError_;
};

} // namespace vistrel
