#pragma once
// Names as a 3DS file holds them: strings ended by one NUL, object names of at most ten
// bytes.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace vistrel {

inline constexpr size_t kMostObjectNameBytes = 10;

// The part of `name` a NUL-ended string can hold: everything before its first NUL.
std::string_view Name3ds(std::string_view name);

// A mesh object's name: Name3ds cut to its first ten bytes, or fewer so that no UTF-8
// character is cut in two.
std::string ObjectName3ds(std::string_view name);

// Names for the pieces of a mesh object that is written as several 3DS objects: the
// object's name cut short and "_1", "_2", ... after it, each within ten bytes and none
// equal to a name already taken (the other objects' names, and earlier pieces').
class PieceNamer {
public:
    explicit PieceNamer(std::set<std::string> taken) : taken_(std::move(taken)) {}
    std::string Next(std::string_view objectName);

private:
    std::set<std::string> taken_;
};

} // namespace vistrel
