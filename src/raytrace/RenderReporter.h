#pragma once
// What a render tells the one who watches it, and how it learns of a cancel. The render
// driver calls every method on the thread that called RenderImage, never on its
// workers; a reporter needs no lock of its own for them. The terminal of `vistrel
// raytrace` implements it, and so does the RayTrace dialog.

#include "scene/Texture.h"

#include <string>

namespace vistrel {

// The stages a render passes through, in order; each has its status text.
enum class RenderStage {
    AllocatingImage, // "Allocating image ..."
    BuildingOctree,  // "Building octree ...", only when the scene has no tree yet
    Raytracing,      // "Raytracing ..."
    Antialiasing,    // "Antialiasing ...", only when antialiasing runs
    Finished,        // "Render finished", cancelled or not
};

class RenderReporter {
public:
    virtual ~RenderReporter() = default;

    virtual void ShowStatus(RenderStage stage) { (void)stage; }
    // The progress bar: its range, its position, the step StepProgress adds.
    virtual void SetProgressRange(int minimum, int maximum) { (void)minimum, (void)maximum; }
    virtual void SetProgressPosition(int position) { (void)position; }
    virtual void SetProgressStep(int step) { (void)step; }
    virtual void StepProgress() {}
    // The time since the render started, as "hh:mm:ss".
    virtual void ShowElapsed(const std::string& text) { (void)text; }
    // The picture so far: the cols x rows grid of sample pixels of `image` (SampleGrid
    // gives it), every one of them traced. Only those pixels may be read, and only during
    // the call: the render's threads may be tracing the others.
    virtual void ShowPreview(const Texture& image, int cols, int rows) { (void)image, (void)cols, (void)rows; }
    // Polled at the end of every pass and of every antialiasing row; a true answer stops
    // the render there. Implementations read an atomic flag that another thread sets.
    virtual bool CancelRequested() { return false; }
};

} // namespace vistrel
