#pragma once
// Colour properties hold OLE colours: 0x00BBGGRR, or 0x80000000 | index for one of the
// system's colours.

#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

// The 0x00BBGGRR value an OLE colour stands for; system-colour indices resolve to the
// classic desktop palette, an unknown index to black.
uint32_t TranslateColor(uint32_t oleColor);

// An RGB colour 0..1 from a 0x00BBGGRR value, each byte times 1/255.
Vec3 ColorToVec3(uint32_t rgb);

} // namespace vistrel
