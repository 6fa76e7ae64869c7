#pragma once
// The first picture of a converted model. The viewer opens a scene at its first camera,
// or, without one, from one side at one diagonal's distance, which shows a flat model
// edge-on and cuts a tall one off. So the converter puts a camera of its own first when
// the model has none, or when its first camera sees none of the model.

#include "authoring/AuthoringReport.h"
#include "authoring/ImportedScene.h"

namespace vistrel {

enum class CameraChoice {
    Automatic, // the model's cameras when the first one sees the model, else ours first
    Source,    // the model's cameras only, as they are
    Framing,   // ours first, always, then the model's
};

// The viewer's field of view (degrees, vertical; it applies it to every view).
inline constexpr float kViewerFovDegrees = 45.0f;

// True when some vertex of the scene lies inside the camera's view: in front of it and
// within the viewer's field of view (the viewer replaces the camera's own), on a square
// picture. The viewer's clipping slab holds the whole model's bounding sphere, so depth
// never hides it.
bool CameraSeesModel(const ImportedCamera& camera, const ImportedScene& scene);

// A three-quarter view of the scene's bounding box from the front (-Y in the viewer's
// world), a little to the right and above the centre, looking at the centre, at the
// distance that fits all eight corners in the viewer's field of view with a margin.
ImportedCamera FramingCameraFor(const ImportedScene& scene);

// Applies `choice`: may insert FramingCameraFor(scene) as camera 0 (the model's cameras
// keep their order after it) and says so in scene.notes.
void ChooseFirstCamera(ImportedScene& scene, CameraChoice choice);

} // namespace vistrel
