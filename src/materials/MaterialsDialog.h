#pragma once
// CMaterialsDialog: the logic of the modeless Materials dialog, in which the user edits
// the loaded scene's materials while the view stays live: three colours through swatches
// and the colour picker, six parameters as decimal numbers, and four texture maps (file
// and amount). Every edit goes straight into the scene's Material records, and an edit the
// view shows redraws it. The dialog saves nothing itself.
//
// The control owns the dialog (at most one) and opens and closes it; the window it shows
// comes from a MaterialsViewFactory, and reports the user's actions back here.

#include "materials/MaterialList.h"
#include "materials/MaterialsDialogItems.h"
#include "materials/MaterialsDialogView.h"
#include "materials/MaterialsOwner.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vistrel {

class CMaterialsDialog {
public:
    // Opens the dialog: the window (a hidden one without a factory), placed where the last
    // dialog was closed, the list filled, the first material in list order shown.
    CMaterialsDialog(MaterialsOwner& owner, MaterialsViewFactory* views);
    ~CMaterialsDialog();
    CMaterialsDialog(const CMaterialsDialog&) = delete;
    CMaterialsDialog& operator=(const CMaterialsDialog&) = delete;

    // A new scene's materials have been read: the list is filled again, as at opening.
    void RefillMaterials();
    // The scene is being cleared: no material is current and the list is empty.
    void ForgetMaterials();
    // Shows the material a pick found: its item is selected, then as a selection change.
    void SelectMaterial(int32_t materialIndex);

    // What the user does in the window.
    void OnSelectionChange(int row);
    void OnSwatchClicked(MaterialsItem swatch);
    // A number field was left with this text in it.
    void OnFieldLeft(MaterialsItem field, std::string_view text);
    // A "..." button of a map row.
    void BrowseMap(MaterialsItem browseButton);
    // The window's close box (or Escape).
    void OnCloseRequested() { owner_.MaterialsDialogCloseRequested(); }

    // The first steps of closing: the window's place is kept for the next dialog and the
    // `dialogmaterial` property becomes FALSE. The owner destroys the dialog afterwards.
    void Close();

    // The material being edited (an index into the scene's materials), or -1.
    int32_t currentMaterial() const { return currentMaterial_; }
    const std::vector<MaterialListItem>& items() const { return items_; }
    MaterialsDialogView& view() { return *view_; }

private:
    void FillList();
    void ShowMaterial();
    void ShowNoMaterial();
    void PaintSwatches();
    Material* Current();

    MaterialsOwner& owner_;
    std::unique_ptr<MaterialsDialogView> view_;
    int32_t currentMaterial_ = -1;
    std::vector<MaterialListItem> items_;
};

// Where the last Materials dialog was when it was closed (left -1: none has been), one
// for the whole program; a new dialog opens at its top-left corner.
ScreenRect& LastMaterialsDialogRect();

} // namespace vistrel
