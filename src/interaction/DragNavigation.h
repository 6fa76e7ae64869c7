#pragma once
// Navigation by left-drags. The scene follows the mouse: dragging right moves or turns
// the camera left, dragging down moves it up, turns it up or (moving) backward. Each
// move shifts or turns the view by an amount proportional to the pixels moved since
// the previous move.

#include "scene/Camera.h"
#include "scene/Vec3.h"

#include <cstdint>

namespace vistrel {

// The drag modes carry the numbers of the selection modes that choose them: 0 glides to
// a picked face and 1 selects its material (no drag), 2 to 4 pan, move and look around,
// and 5 orbits the eye around the view's target.
enum class DragMode : int32_t { None = 0, Pan = 2, Move = 3, LookAround = 4, Orbit = 5 };
inline constexpr int32_t kSelectionModeCount = 6;

struct DragKeys {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// Chosen anew on every move: Control gives Move, else Shift LookAround, else Alt Pan,
// else the selection mode's own drag mode (None for 0, 1 and anything out of range). No
// key chooses Orbit: it is a selection mode of its own.
DragMode ChooseDragMode(int32_t selectionMode, DragKeys keys);

// Whether a left press starts a drag rather than a pick.
bool PressStartsDrag(int32_t selectionMode, DragKeys keys);

// A point on the view's ray through an image offset: the camera's eye and a unit
// world direction. `a` and `b` are horizontal and vertical offsets in units of half
// the image height (1 turns the view by half the field of view).
struct ViewRay {
    Vec3 origin;
    Vec3 direction;
};
ViewRay DeflectView(const Camera& camera, float a, float b);

struct EyeAndTarget {
    Vec3 eye;
    Vec3 target;
};

// The view after one mouse move of (moveX, moveY) pixels (y grows downward) in `mode`,
// from the view's present frame. Pan and Move shift eye and target by `sceneSize`/1000
// per pixel; LookAround keeps the eye and puts the target 1 unit away in the turned
// direction (90 pixels turn by half the field of view); Orbit turns the eye around the
// target (OrbitStep); None changes nothing.
EyeAndTarget DragStep(const Camera& view, float sceneSize, DragMode mode, int32_t moveX, int32_t moveY);

} // namespace vistrel
