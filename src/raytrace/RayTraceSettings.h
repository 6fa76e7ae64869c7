#pragma once
// The RayTrace dialog's values, remembered for the whole process (every control and every
// dialog of the process shares them), with the ranges the dialog accepts.

#include <cstdint>

namespace vistrel {

inline constexpr int32_t kMinRayDepth = 1, kMaxRayDepth = 16;
inline constexpr int32_t kMinAntialiasDepth = 0, kMaxAntialiasDepth = 4;
inline constexpr int32_t kMinAntialiasFactor = 0, kMaxAntialiasFactor = 255;
inline constexpr int32_t kMinOutputSide = 16, kMaxOutputSide = 10240;

// The octree a render builds when the scene has none.
inline constexpr int32_t kDialogTreeDepth = 11;
inline constexpr int32_t kDialogLeafCapacity = 5;

struct RayTraceSettings {
    int32_t maxRayDepth = 3;
    int32_t antialiasDepth = 1;
    int32_t antialiasFactor = 32;
    bool useViewSize = true; // the control's size, else customWidth x customHeight
    int32_t customWidth = 320;
    int32_t customHeight = 240;
};

// The process's remembered values; read and written on the user-interface thread only.
RayTraceSettings& RememberedRayTraceSettings();

} // namespace vistrel
