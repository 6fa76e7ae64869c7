#include "viewer/OffscreenSurface.h"

#include "scene/UsableCpus.h"
#include "viewer/GlApi.h"
#include "viewer/GlLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace vistrel {

namespace {

constexpr GLint kDepthBits = 32;
// The largest side drawn: llvmpipe's viewport limit. Larger requests are refused before
// a buffer of that size is allocated.
constexpr int kMaxSide = 16384;

OSMesaContext AsContext(void* context) { return static_cast<OSMesaContext>(context); }

// Whether a perspective projection reaches GL's matrix: it has -1 in row 3, column 2,
// where the identity has 0. The projection is left as identity.
bool PerspectiveTakesEffect() {
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Perspective(60.0, 1.0, 1.0, 10.0);
    GLfloat matrix[16] = {};
    gl.GetFloatv(GL_PROJECTION_MATRIX, matrix);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    return matrix[11] == -1.0f && matrix[15] == 0.0f;
}

// llvmpipe starts a rasterizer thread per core, each with its own stack and tile memory:
// on a large machine under an address-space limit that alone can make the context fail.
// A frame of this viewer keeps a few threads busy at most, so unless the user chose a
// number, four are started (fewer on a smaller machine). Read by Mesa once, when the
// first context is made.
constexpr unsigned kRasterizerThreads = 4;

void CapRasterizerThreads() {
    static const bool capped = [] {
        const char* chosen = std::getenv("LP_NUM_THREADS");
        if (chosen != nullptr && *chosen != '\0') return false;
        const unsigned cores = ReadUsableCpus();
        setenv("LP_NUM_THREADS", std::to_string(std::min(cores, kRasterizerThreads)).c_str(), 1);
        return true;
    }();
    (void)capped;
}

} // namespace

OffscreenSurface::~OffscreenSurface() { Release(); }

bool OffscreenSurface::MakeCurrent(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (context_ == nullptr || width != width_ || height != height_) return Build(width, height);
    return BindBuffer();
}

bool OffscreenSurface::Build(int width, int height) {
    DestroyContext();
    if (width > kMaxSide || height > kMaxSide) {
        width_ = height_ = 0;
        error_ = "Cannot draw into a " + std::to_string(width) + " x " + std::to_string(height) +
                 " off-screen buffer: the largest side is " + std::to_string(kMaxSide) + " pixels.";
        return false;
    }
    width_ = width;
    height_ = height;
    bufferWidth_ = std::max(width, 1);
    bufferHeight_ = std::max(height, 1);
    aspect_ = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    try {
        buffer_.assign(static_cast<std::size_t>(bufferWidth_) * static_cast<std::size_t>(bufferHeight_) *
                           kBytesPerPixel,
                       0);
    } catch (const std::bad_alloc&) {
        width_ = height_ = 0;
        error_ = "There is not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                 " off-screen buffer.";
        return false;
    }

    // The library is opened by the first surface that is built, not before: a program
    // that never draws never loads it. Mesa reads the thread count no earlier than that.
    CapRasterizerThreads();
    const GlLibrary& library = LoadGlLibrary();
    if (!library.loaded()) {
        libraryError_ = library.error;
        error_ = "Cannot draw: the off-screen renderer (OSMesa) could not be loaded: " + library.error;
        return false;
    }
    context_ = library.osmesa.CreateContextExt(OSMESA_RGBA, kDepthBits, 0, 0, nullptr);
    if (context_ == nullptr) {
        error_ = "Cannot create an OSMesa context (RGBA with a 32-bit depth buffer).";
        return false;
    }
    ++contextBuilds_;
    if (!BindBuffer() || !CheckRendererWorks()) {
        DestroyContext();
        return false;
    }
    ApplyOneTimeState();
    error_.clear();
    return true;
}

bool OffscreenSurface::BindBuffer() {
    const OsMesaCalls& osmesa = LoadGlLibrary().osmesa;
    if (osmesa.MakeCurrent(AsContext(context_), buffer_.data(), GL_UNSIGNED_BYTE, bufferWidth_, bufferHeight_) !=
        GL_TRUE) {
        if (CurrentTextureObjects() == &textureObjects_) SetCurrentTextureObjects(nullptr);
        error_ = "Cannot draw into a " + std::to_string(width_) + " x " + std::to_string(height_) +
                 " off-screen buffer (OSMesaMakeCurrent failed; the size may exceed what OSMesa supports).";
        return false;
    }
    SetCurrentTextureObjects(&textureObjects_);
    return true;
}

// Should the calls ever reach something other than the context just made current (a GL
// dispatcher without a context answers every call and does nothing), drawing would
// "succeed" with a black picture. The surface refuses to work instead, saying why.
bool OffscreenSurface::CheckRendererWorks() {
    if (gl.GetString(GL_RENDERER) == nullptr) {
        error_ = std::string("OpenGL does not respond (GL_RENDERER is null) in ") + kOsMesaLibraryName + ".";
        return false;
    }
    if (!PerspectiveTakesEffect()) {
        error_ = std::string("GL calls have no effect (a perspective projection left the matrix unchanged) in ") +
                 kOsMesaLibraryName + ".";
        return false;
    }
    return true;
}

void OffscreenSurface::ApplyOneTimeState() {
    gl.ClearDepth(1.0);
    gl.DepthFunc(GL_LEQUAL);
    gl.PointSize(2.0f);
    gl.LineWidth(1.0f);
    gl.CullFace(GL_BACK);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Texture rows are packed tightly; GL's default of 4-byte rows would read past the
    // end of an RGB or grey image whose row length is not a multiple of 4.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.Viewport(0, 0, width_, height_);
}

void OffscreenSurface::Finish() const {
    if (context_ != nullptr) gl.Finish();
}

void OffscreenSurface::DestroyContext() {
    if (context_ == nullptr) return;
    const OsMesaCalls& osmesa = LoadGlLibrary().osmesa;
    // The context frees its objects with it; they are deleted first only where that
    // takes no other context's turn (GL calls need this one current).
    if (osmesa.GetCurrentContext() == AsContext(context_)) {
        textureObjects_.DeleteAll();
        osmesa.MakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    } else {
        textureObjects_.Forget();
    }
    if (CurrentTextureObjects() == &textureObjects_) SetCurrentTextureObjects(nullptr);
    osmesa.DestroyContext(AsContext(context_));
    context_ = nullptr;
}

void OffscreenSurface::Release() {
    DestroyContext();
    buffer_.clear();
    buffer_.shrink_to_fit();
    width_ = height_ = bufferWidth_ = bufferHeight_ = 0;
    aspect_ = 1.0f;
}

const uint8_t* OffscreenSurface::pixels() const { return pixelBytes() == 0 ? nullptr : buffer_.data(); }

std::size_t OffscreenSurface::pixelBytes() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * kBytesPerPixel;
}

const uint8_t* OffscreenSurface::pixelAt(int x, int y) const {
    return buffer_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)) * kBytesPerPixel;
}

void OffscreenSurface::CopyRowsTopDown(uint8_t* destination, std::size_t destinationStride) const {
    if (pixelBytes() == 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * kBytesPerPixel;
    for (int row = 0; row < height_; ++row) {
        const uint8_t* source = buffer_.data() + static_cast<std::size_t>(height_ - 1 - row) * rowBytes;
        std::memcpy(destination + static_cast<std::size_t>(row) * destinationStride, source, rowBytes);
    }
}

std::vector<uint8_t> OffscreenSurface::RowsTopDown() const {
    std::vector<uint8_t> rows(pixelBytes());
    CopyRowsTopDown(rows.data(), static_cast<std::size_t>(width_) * kBytesPerPixel);
    return rows;
}

} // namespace vistrel
