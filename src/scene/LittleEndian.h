#pragma once
// Little-endian numbers in the bytes of a file or a download.

#include <cstdint>

namespace vistrel {

inline uint16_t ReadLittle16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

inline uint32_t ReadLittle32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace vistrel
