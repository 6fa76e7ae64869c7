#pragma once
// The controls of the Materials dialog, by the numbers of its dialog resource, and the
// small values that pass between the dialog's logic and its window.

#include <cstdint>

namespace vistrel {

enum class MaterialsItem : int {
    NameList = 1042,

    AmbientSwatch = 1102,
    DiffuseSwatch = 1103,
    SpecularSwatch = 1104,

    Shininess = 1095,
    ShininessStrength = 1110,
    SelfIllumination = 1097,
    Opacity = 1101, // shows 1 - transparency
    Reflection = 1106,
    Refraction = 1108,

    // The four map rows: file name (read-only), "..." button and, but for the diffuse
    // texture, the map's amount.
    DiffuseMapFile = 1080,
    DiffuseMapBrowse = 1081,
    OpacityMapAmount = 1075,
    OpacityMapFile = 1084,
    OpacityMapBrowse = 1085,
    BumpMapAmount = 1076,
    BumpMapFile = 1086,
    BumpMapBrowse = 1087,
    SelfIllumMapAmount = 1078,
    SelfIllumMapFile = 1090,
    SelfIllumMapBrowse = 1091,
};

// A colour as the swatches and the colour picker hold it.
struct Rgb8 {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// A window's rectangle on the screen, in pixels. left == -1: none yet.
struct ScreenRect {
    int left = -1;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

} // namespace vistrel
