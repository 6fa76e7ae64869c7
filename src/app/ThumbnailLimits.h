#pragma once
// The bounds of one thumbnail run. A file manager starts a thumbnailer for every scene it
// lists, often several at once, with no one watching: whatever the input, the run must end
// soon and stay small.

#include <cstdint>

namespace vistrel::app {

struct ThumbnailLimits {
    int baseSceneMs = 10000;     // the base scene must be in and read by then
    int textureWaitMs = 1500;    // after the base scene, how long textures may still arrive
    int stallSeconds = 5;        // a download that gets no data for this long ends
    uint64_t maxKeptBytes = uint64_t{256} << 20; // the most a download may keep in memory
    uint64_t addressSpaceBytes = uint64_t{4} << 30; // the process's address-space cap
    unsigned hardLimitSeconds = 30; // past this the process ends, whatever it is doing
};

// Caps the process's address space and arms a watchdog that ends the process (exit code 1,
// one line on standard error naming `input`) when the hard limit passes. For the
// thumbnail command's own process only: both last until it exits.
void ArmThumbnailLimits(const ThumbnailLimits& limits, const char* input);

} // namespace vistrel::app
