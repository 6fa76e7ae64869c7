// The control's mouse and timer handlers: navigation by drags, picking by clicks, and
// the look-at glide's steps.

#include "control/VistrelCtrl.h"

#include "interaction/DragNavigation.h"
#include "interaction/LookAtGlide.h"
#include "interaction/OrbitAndZoom.h"
#include "interaction/SelectionPick.h"
#include "refine/NormalRefresh.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <optional>
#include <string>

namespace vistrel {

namespace {

DragKeys DragKeysOf(CVistrelCtrl::KeyModifiers keys) { return DragKeys{keys.shift, keys.control, keys.alt}; }

// The parts of the control a click works on.
struct PickContext {
    OffscreenSurface& surface;
    const Scene& scene;
    const ViewState& viewState;
    bool backfaceculling;
    int32_t lookatdurationms;
    Host& host;
    InteractionState& interaction;
    CVistrelCtrl& control;
};

void SelectMaterial(const PickContext& context, const PickedFace& picked) {
    const int32_t material = picked.object->faceMark(*picked.face).material;
    if (material >= context.scene.materialCount()) return; // names no material of this scene
    context.interaction.selectedMaterial = material;
    const std::string index = std::to_string(material);
    context.host.showStatus(resources::FormatText(resources::LoadString(kStringMaterialPicked),
                                                  {index, context.scene.materials[material].name}));
    context.control.ShowMaterialInDialog(material); // no repaint follows
}

void StartGlideTo(const PickContext& context, const Face& face, int x, int y, PickAction action) {
    const Camera& view = context.scene.view;
    const std::optional<GlideEnd> end = ComputeGlideEnd(face, view, context.surface.width(),
                                                        context.surface.height(), x, y, GlideDistanceFactor(action));
    if (!end) return;
    StartGlide(context.interaction, context.host.tickCount(), context.lookatdurationms, view.eye, view.target, *end);
    context.host.startTimer(kGlideTimerId, kGlideTimerPeriodMs); // replaces a running glide's timer
}

// Picks the face under (x, y) with the context and camera of the last paint, then acts.
// Before the first paint there is nothing to pick.
void PickAt(const PickContext& context, int x, int y, PickAction action) {
    if (!context.surface.ready()) return;
    if (!context.surface.MakeCurrent(context.surface.width(), context.surface.height())) return;
    const PickSettings settings{context.surface.aspect(), context.backfaceculling};
    const std::optional<PickedFace> picked = PickFace(context.scene, context.viewState, settings, x, y);
    if (!picked) return;
    if (action == PickAction::SelectMaterial)
        SelectMaterial(context, *picked);
    else
        StartGlideTo(context, *picked->face, x, y, action);
}

} // namespace

void CVistrelCtrl::OnLButtonDown(int x, int y, KeyModifiers keys) {
    if (PressStartsDrag(selectionmode_, DragKeysOf(keys))) {
        interaction_.dragging = true;
        interaction_.lastMouseX = x;
        interaction_.lastMouseY = y;
        host_.setCapture(true); // moves and the release outside the window still come here
        return;
    }
    RefreshStaleNormals(scene_); // the pick and the glide read face normals
    const PickContext context{surface_, scene_, viewState_, backfaceculling_ != 0, lookatdurationms_, host_, interaction_, *this};
    if (selectionmode_ == 0) PickAt(context, x, y, PickAction::GlideCloser);
    if (selectionmode_ == 1) PickAt(context, x, y, PickAction::SelectMaterial);
}

void CVistrelCtrl::OnMouseMove(int x, int y, KeyModifiers keys) {
    if (!interaction_.dragging) return;
    const DragMode mode = ChooseDragMode(selectionmode_, DragKeysOf(keys));
    const EyeAndTarget next = DragStep(scene_.view, scene_.size, mode, x - interaction_.lastMouseX,
                                       y - interaction_.lastMouseY);
    // Even a move that changes nothing places the view again (and repaints).
    SetView(next.eye, next.target);
    interaction_.lastMouseX = x;
    interaction_.lastMouseY = y;
}

void CVistrelCtrl::OnLButtonUp(int, int, KeyModifiers) {
    if (!interaction_.dragging) return;
    interaction_.dragging = false;
    host_.setCapture(false);
}

void CVistrelCtrl::OnMouseWheel(float notches) {
    if (notches == 0.0f || (scene_.objectCount() == 0 && scene_.cameraCount() == 0)) return;
    const EyeAndTarget next = WheelStep(scene_.view, notches);
    SetView(next.eye, next.target);
}

void CVistrelCtrl::OnMButtonDown(int x, int y, KeyModifiers) {
    if (selectionmode_ != 0) return;
    RefreshStaleNormals(scene_); // the pick and the glide read face normals
    PickAt({surface_, scene_, viewState_, backfaceculling_ != 0, lookatdurationms_, host_, interaction_, *this}, x, y,
           PickAction::GlideSame);
}

void CVistrelCtrl::OnRButtonDown(int x, int y, KeyModifiers) {
    if (selectionmode_ != 0) return;
    RefreshStaleNormals(scene_); // the pick and the glide read face normals
    PickAt({surface_, scene_, viewState_, backfaceculling_ != 0, lookatdurationms_, host_, interaction_, *this}, x, y,
           PickAction::GlideFarther);
}

void CVistrelCtrl::OnTimer(int timerId) {
    if (timerId == kHeldRepaintTimerId) {
        ReleaseHeldRepaint();
        return;
    }
    if (timerId != kGlideTimerId) return;
    const GlideStep step = StepGlide(interaction_, host_.tickCount(), scene_.view.eye, scene_.view.target);
    if (step.finished) host_.killTimer(kGlideTimerId);
    SetView(step.eye, step.target);
}

} // namespace vistrel
