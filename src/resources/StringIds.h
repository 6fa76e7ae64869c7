#pragma once
// Names for the numbers of the system's string table, so callers write
// LoadString(ids::kRaytraceNotReady) rather than a bare 61242.
// The texts themselves live in SystemStrings.cpp.

namespace vistrel::resources::ids {

// Module identity (the same text in both languages).
inline constexpr int kControlTypeName = 1;
inline constexpr int kPropertyPageTypeName = 2;
inline constexpr int kPropertyPageCaption = 200;

// Status line of the raytrace render, in the order a render shows them.
inline constexpr int kStatusAllocatingImage = 61219;
inline constexpr int kStatusBuildingOctree = 61220;
inline constexpr int kStatusRaytracing = 61221;
inline constexpr int kStatusAntialiasing = 61222;
inline constexpr int kStatusRenderFinished = 61223;

// The RayTrace dialog's second button while a render runs and while idle.
inline constexpr int kButtonCancel = 61230;
inline constexpr int kButtonClose = 61231;

// File dialog filters: description|pattern pairs, the whole ended by "||".
inline constexpr int kFilterTga = 61236;
inline constexpr int kFilter3ds = 61237;
inline constexpr int kFilter3dp = 61239;
inline constexpr int kFilterMapImages = 61240;
inline constexpr int kFilter3dpOr3ds = 61241;

// Message boxes.
inline constexpr int kConfirmCancelRaytrace = 61238;
inline constexpr int kRaytraceNotReady = 61242;
inline constexpr int kSaveAccessDenied = 61245;

} // namespace vistrel::resources::ids
