#pragma once
// Picking by GL selection: every present face is sent in selection mode through a pick
// matrix of one pixel, named by its object's position in the draw list and its slot,
// and the nearest hit wins.

#include "scene/Mesh.h"

#include <cstdint>
#include <optional>

namespace vistrel {

struct Scene;
struct ViewState;

struct PickedFace {
    MeshObject* object = nullptr;
    int32_t objectNumber = 0; // position in objectList, 0 = the head
    int32_t faceSlot = 0;
    Face* face = nullptr;
};

struct PickSettings {
    float aspect = 1.0f;          // of the last paint
    bool backfaceculling = false; // faces the frame culls cannot be picked
};

// The face under client pixel (x, y) (y grows downward), or nullopt for the background.
// However many faces meet the pixel, the nearest is found: when the first selection
// buffer overflows, the pass is repeated with room for every face it sent.
// Precondition: the GL context of the last paint is current, its modelview still the
// camera of that paint (the pick finds what the user sees). Leaves the frame's
// projection in place; shading, polygon mode and culling are the next frame's to set.
std::optional<PickedFace> PickFace(const Scene& scene, const ViewState& viewState, const PickSettings& settings,
                                   int x, int y);

} // namespace vistrel
