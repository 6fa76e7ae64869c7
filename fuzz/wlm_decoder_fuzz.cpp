// libFuzzer target: decodes arbitrary bytes as a WLM file. Any input must end in a decoded
// image or a refusal, with no read or write outside a buffer. Valid decodes are re-encoded
// and decoded again: our encoder's output must always be readable.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/WlmByteSource.h"
#include "image/WlmDecoder.h"
#include "image/WlmEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vistrel;
    const std::span<const uint8_t> bytes(data, size);
    WlmByteSource source(bytes);
    WlmHeader header;
    WlmError error;
    // Keep each run small: the header alone may ask for up to 16384 x 16384 pixels.
    if (!ReadWlmHeader(source, header, error)) return 0;
    if (int64_t{header.width} * header.height > 512 * 512) return 0;

    Texture texture;
    if (!DecodeWlm(bytes, texture, error)) {
        if (error.ToString().empty() || error.offset > size) __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> file;
    std::string encodeError;
    WlmEncodeOptions options;
    options.levelCount = header.levelCount < 4 ? header.levelCount : 4;
    if (!EncodeWlm(texture, options, file, encodeError)) __builtin_trap();
    Texture again;
    if (!DecodeWlm(file, again, error) || again.width != texture.width || again.height != texture.height)
        __builtin_trap();
    return 0;
}
