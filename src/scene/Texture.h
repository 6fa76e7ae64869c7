#pragma once
// An image: rows of pixels (3 bytes each for every image the system makes), the small
// copy handed to OpenGL, and the downloaded file's bytes kept for saving.
// Its operations (Allocate, Fill, Resample, ConvertYiqToRgb, ...) live in image/.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct Texture {
    std::string name;        // path or URL it came from; looked up without regard to case
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0; // 3; readers also accept 1 (grey, or an index into palette)
    std::vector<uint8_t> palette; // 3-byte entries for one-byte images; empty = grey
    std::vector<uint8_t> pixels;  // all rows in one block, row 0 (the top) first
    std::vector<uint8_t> glPixels; // glWidth x glHeight pixels, top row first; empty until complete
    int32_t glWidth = 0;
    int32_t glHeight = 0;
    std::vector<uint8_t> rawData;  // the complete downloaded file
    // Stamp of the GL copy (glPixels, glWidth, glHeight, bytesPerPixel): a new one, unique
    // in the process, every time any of them is replaced, so the viewer keeps its
    // uploaded image until the stamp differs. 0 = never stamped.
    uint64_t glVersion = 0;

    // Every code path that replaces the GL copy or its format calls this.
    void MarkGlCopyChanged() {
        static std::atomic<uint64_t> lastVersion{0};
        glVersion = lastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    bool hasRows() const { return !pixels.empty(); }
    int32_t rawLength() const { return static_cast<int32_t>(rawData.size()); }
    uint8_t* row(int32_t r) {
        return pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(width) * bytesPerPixel;
    }
    const uint8_t* row(int32_t r) const {
        return pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(width) * bytesPerPixel;
    }
};

} // namespace vistrel
