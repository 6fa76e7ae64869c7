#pragma once
// Our WLM encoder: the exact inverse of the decoder's layout, so that files we write read
// back with WlmDecoder (and with any reader of the format).
//
// Pipeline: RGB to the YIQ bytes behind the contrast mapping (RgbToYiq); an image pyramid
// of 5/3 low bands down to the base; the base stored exactly; each refinement level's
// detail chosen closed-loop against the image the decoder will have reconstructed so far
// (quantisation errors do not pile up from level to level); zero-run packing; one adaptive
// arithmetic-coded block per plane group, each exactly the D bytes the decoder will take,
// stored with L = D - 1.

#include <cstdint>
#include <string>
#include <vector>

#include "image/WlmFormat.h"
#include "scene/Texture.h"

namespace vistrel {

constexpr int32_t kWlmMaxLevelCount = 16;    // 16384 halves to 1 in 14 steps
constexpr int32_t kWlmMaxQuantFactor = 4096; // beyond it every detail saturates anyway

struct WlmEncodeOptions {
    int32_t levelCount = 4;  // refinement levels; 0 stores the image as the base alone
    int32_t quantFactor = 8; // F: the finest level's detail step is 2 + (N - 1) F / N
    bool storeFullByteCount = false; // store L = D rather than D - 1 (both read back alike)
};

// The fewest refinement levels that bring a width x height image down to a base no larger
// than maxBaseWidth x maxBaseHeight (each level halves, rounding up). -1 if none does
// within kWlmMaxLevelCount levels or an argument is not positive.
int32_t LevelCountForBase(int32_t width, int32_t height, int32_t maxBaseWidth, int32_t maxBaseHeight);

// Why the encoder refused: one of the encoder's WlmProblem kinds and its details.
struct WlmEncodeError {
    WlmProblem problem = WlmProblem::ImageWithoutRgbRows;
    std::vector<std::string> details;
};

// Encodes an RGB texture (3 bytes a pixel, 1..16384 in each direction) into `file`.
// Returns false with `error` set for an unusable texture or option.
bool EncodeWlm(const Texture& rgb, const WlmEncodeOptions& options, std::vector<uint8_t>& file, WlmEncodeError& error);
// The same, with the error as DescribeWlmProblem's one-line text, for callers that only log it.
bool EncodeWlm(const Texture& rgb, const WlmEncodeOptions& options, std::vector<uint8_t>& file, std::string& error);

// Encodes and writes `path` (created or replaced). Returns false with `error` set when the
// texture cannot be encoded or the file cannot be written completely.
bool WriteWlm(const Texture& rgb, const std::string& path, const WlmEncodeOptions& options, WlmEncodeError& error);

} // namespace vistrel
