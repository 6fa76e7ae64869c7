#pragma once
// Which way is up in a model's coordinates, and the turn that makes it the viewer's up
// (world +Z).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

struct UpAxis {
    int axis = 2; // 0 x, 1 y, 2 z
    int sign = 1; // +1 or -1
    bool operator==(const UpAxis&) const = default;
};

inline constexpr UpAxis kYUp{1, 1};
inline constexpr UpAxis kZUp{2, 1};

// "x", "+y", "-z", ... (any case); nullopt for anything else.
std::optional<UpAxis> ParseUpAxis(std::string_view text);
// "+x", "-y", ...
std::string UpAxisName(UpAxis up);

// The rotation (column-major 4 x 4, no translation, determinant +1) that takes `up` to +Z.
// For a Y-up model it turns +Z, the side such models face the viewer with, to -Y, the
// side a Z-up model faces the viewer with, so every converted model shows its front
// towards -Y.
std::array<float, 16> TurnToZUp(UpAxis up);

} // namespace vistrel
