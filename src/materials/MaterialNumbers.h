#pragma once
// How the Materials dialog reads and writes its numbers. The texts are the same in every
// locale: a decimal point, never a comma, whatever LC_NUMERIC the process runs under
// (Qt sets it from the user's locale), so "0.30" means 0.3 in Portuguese too.

#include "materials/MaterialsDialogItems.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// The number a decimal field's text starts with, read the way "%f" reads it: leading
// white space and a '+' are skipped, the longest prefix that forms a number is taken
// ("0.3abc" gives 0.3, "1e2" 100) and the rest ignored. nullopt when the text starts
// with no number, or with one no float can hold finitely ("inf", "nan", "1e99").
std::optional<float> ReadDecimal(std::string_view text);

// The whole number an amount field's text starts with: as ReadDecimal, in base ten
// ("050" is fifty); nullopt without digits or beyond 32 bits.
std::optional<int32_t> ReadWholeNumber(std::string_view text);

// A decimal field's text: two decimals ("%4.2f"): 0.3 gives "0.30", 2 gives "2.00".
std::string FormatDecimal(float value);
// An amount field's text ("%i").
std::string FormatWholeNumber(int32_t value);

// A swatch's bytes for a colour component of 0..1: trunc(255 x component). A component
// outside 0..1 (files carry over-bright colours) shows as the nearest colour a swatch
// can show.
uint8_t ColourByte(float component);
Rgb8 SwatchColour(const float rgba[4]);
// A colour the picker confirmed, back into the material: each byte x 1/255; the fourth
// component is left as it is.
void StoreSwatchColour(Rgb8 colour, float rgba[4]);

} // namespace vistrel
