#pragma once
// Files the tests read back and the small WLM file several of them stream.

#include "format3dp/FileStream.h"
#include "image/WlmEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vistrel::testing {

// The whole file, or nothing when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.string(), bytes)) bytes.clear();
    return bytes;
}

// A width x height WLM file of one light grey.
inline std::vector<uint8_t> UniformWlm(int32_t width, int32_t height) {
    Texture rgb;
    rgb.width = width;
    rgb.height = height;
    rgb.bytesPerPixel = 3;
    rgb.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 200);
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(EncodeWlm(rgb, WlmEncodeOptions{}, file, error)) << error;
    return file;
}

} // namespace vistrel::testing
