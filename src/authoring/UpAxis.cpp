#include "authoring/UpAxis.h"

#include <cctype>

namespace vistrel {

std::optional<UpAxis> ParseUpAxis(std::string_view text) {
    UpAxis up;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        up.sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    if (text.size() != 1) return std::nullopt;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'x' || letter > 'z') return std::nullopt;
    up.axis = letter - 'x';
    return up;
}

std::string UpAxisName(UpAxis up) { return std::string(up.sign < 0 ? "-" : "+") + static_cast<char>('x' + up.axis); }

std::array<float, 16> TurnToZUp(UpAxis up) {
    // Where the model's x, y and z unit vectors go, one column each.
    struct Columns { float x[3], y[3], z[3]; };
    Columns c{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (up.axis == 1 && up.sign > 0) c = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};  // a quarter turn about x
    if (up.axis == 1 && up.sign < 0) c = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};  // the other way
    if (up.axis == 2 && up.sign < 0) c = {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}; // a half turn about x
    if (up.axis == 0 && up.sign > 0) c = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};  // a quarter turn about y
    if (up.axis == 0 && up.sign < 0) c = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    std::array<float, 16> m{};
    for (int i = 0; i < 3; ++i) {
        m[0 + i] = c.x[i];
        m[4 + i] = c.y[i];
        m[8 + i] = c.z[i];
    }
    m[15] = 1.0f;
    return m;
}

} // namespace vistrel
