#pragma once
// The inverse transform of a WLM refinement level: the integer 5/3 lifting pair (predict
// and update, as in D. Le Gall and A. Tabatabai, "Sub-band coding of digital images using
// symmetric short kernel filters", 1988, and W. Sweldens' lifting scheme), with the detail
// scaled by the level's step g and every result clamped to a byte.
//
// The layout is the format's own and not the usual separable one: the rows of the vertical
// low band are transformed horizontally, then every column vertically; the vertical detail
// rows get no horizontal pass. An even width leaves its last column, an even height its
// last row, untouched (those bytes are plain pixel values).

#include <cstdint>

#include "scene/Texture.h"

namespace vistrel {

// One line: `low` holds hw + 1 low-band values (0..255), `detail` hw signed detail values
// (-128..127); writes the 2 hw + 1 reconstructed samples to `out`. hw = 0 copies low[0].
void SynthesizeLine(const int32_t* low, const int32_t* detail, int32_t hw, int64_t g, int32_t* out);

// The inverse transform of the level of w x h pixels held in the top-left of `texture`'s
// rows (3 bytes a pixel, each channel on its own), in place. Does nothing unless the
// texture has rows of 3 bytes a pixel and w x h fits inside it.
void SynthesizeLevel(Texture& texture, int32_t w, int32_t h, int64_t g);

} // namespace vistrel
