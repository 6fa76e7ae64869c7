/*
 * Resolves an OLE colour to plain 0x00BBGGRR through a fixed palette, and splits such a value into
 * floats, red from the low byte.
 */
#include "control/OleColor.h"

#include <array>

namespace vistrel {

namespace {

// The classic desktop colours by system-colour index (COLOR_SCROLLBAR = 0 ...
// COLOR_GRADIENTINACTIVECAPTION = 28), as 0x00BBGGRR.
constexpr std::array<uint32_t, 29> kSystemColors = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
    0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
    0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7,
};

} // namespace

uint32_t TranslateColor(uint32_t oleColor) {
    // The whole top byte must be 0x80; any other top byte is masked off and the low three bytes
    // are the colour.
    if ((oleColor & 0xFF000000u) == 0x80000000u) {
        const uint32_t index = oleColor & 0xFFu;
        // 0x8000000F has index 15 and gives 0xF0F0F0.
        return index < kSystemColors.size() ? kSystemColors[index] : 0;
    }
    return oleColor & 0x00FFFFFFu;
}

Vec3 ColorToVec3(uint32_t rgb) {
    constexpr float kByteToUnit = 0.003921568859368563f; // 1/255 in single precision
    return {static_cast<float>(rgb & 0xFF) * kByteToUnit, static_cast<float>((rgb >> 8) & 0xFF) * kByteToUnit,
            static_cast<float>((rgb >> 16) & 0xFF) * kByteToUnit};
}

} // namespace vistrel
