// The control's mouse and timer handlers: navigation by drags, picking by clicks, and
// the look-at glide's steps.

#include "control/VistrelCtrl.h"

namespace vistrel {

void CVistrelCtrl::OnLButtonDown(int, int, KeyModifiers) {}
void CVistrelCtrl::OnMouseMove(int, int, KeyModifiers) {}
void CVistrelCtrl::OnLButtonUp(int, int, KeyModifiers) {}
void CVistrelCtrl::OnMButtonDown(int, int, KeyModifiers) {}
void CVistrelCtrl::OnRButtonDown(int, int, KeyModifiers) {}
void CVistrelCtrl::OnTimer(int) {}

} // namespace vistrel
