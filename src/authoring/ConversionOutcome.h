#pragma once
// The outcome of a conversion (ConvertModel's result or its error) as bytes, so a child
// process can hand it to its parent (IsolatedConversion). Lengths and counts are 64-bit
// in the host's byte order: both ends are the same program.

#include "authoring/ModelConversion.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vistrel {

std::vector<uint8_t> EncodeConversionOutcome(bool converted, const ConversionResult& result, const AuthoringReport& error);

// Returns whether the outcome was a conversion; false also for bytes that end early.
bool DecodeConversionOutcome(std::span<const uint8_t> bytes, ConversionResult& result, AuthoringReport& error);

} // namespace vistrel
