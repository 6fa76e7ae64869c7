#pragma once
// The window of the Materials dialog, as its logic sees it: a list, text fields, colour
// swatches, and the two choosers it opens. The Qt dialog implements it; tests implement
// it to read what the dialog shows and to answer its choosers.

#include "materials/MaterialList.h"
#include "materials/MaterialsDialogItems.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {

class CMaterialsDialog;

class MaterialsDialogView {
public:
    virtual ~MaterialsDialogView() = default;

    // The name list's items, in list order, and its selected row (-1: none).
    virtual void SetListItems(const std::vector<MaterialListItem>& items) = 0;
    virtual void SetListSelection(int row) = 0;
    // A number or file-name field.
    virtual void SetItemText(MaterialsItem item, const std::string& text) = 0;
    virtual void EnableItem(MaterialsItem item, bool enabled) = 0;
    // A colour swatch; nullopt shows it empty (no material is current).
    virtual void PaintSwatch(MaterialsItem swatch, std::optional<Rgb8> colour) = 0;

    // The colour picker, opened on `initial`: the confirmed colour, or nullopt.
    virtual std::optional<Rgb8> AskColour(Rgb8 initial) = 0;
    // The file chooser for a map image (the filter of map images), opened on
    // `initialPath` (a file or a folder, "" for the current folder): the chosen file's
    // absolute path, or nullopt when the user cancels.
    virtual std::optional<std::string> AskMapFile(const std::string& initialPath) = 0;
    // Shown while a texture download is being started.
    virtual void ShowWaitCursor(bool shown) = 0;

    // The window's place on the screen; nullopt for a window that is not on one.
    virtual std::optional<ScreenRect> WindowRect() const = 0;
    virtual void MoveTo(int left, int top) = 0;
    // Shows the window, once it has been filled and placed.
    virtual void Show() = 0;
};

// Makes the window of a new dialog, still hidden; the control holds one factory.
class MaterialsViewFactory {
public:
    virtual ~MaterialsViewFactory() = default;
    virtual std::unique_ptr<MaterialsDialogView> CreateMaterialsView(CMaterialsDialog& dialog) = 0;
};

// The window of a dialog that has none to show (no window system, as in `vistrel
// render`): it shows nothing, and its choosers are cancelled.
class HiddenMaterialsView final : public MaterialsDialogView {
public:
    void SetListItems(const std::vector<MaterialListItem>&) override {}
    void SetListSelection(int) override {}
    void SetItemText(MaterialsItem, const std::string&) override {}
    void EnableItem(MaterialsItem, bool) override {}
    void PaintSwatch(MaterialsItem, std::optional<Rgb8>) override {}
    std::optional<Rgb8> AskColour(Rgb8) override { return std::nullopt; }
    std::optional<std::string> AskMapFile(const std::string&) override { return std::nullopt; }
    void ShowWaitCursor(bool) override {}
    std::optional<ScreenRect> WindowRect() const override { return std::nullopt; }
    void MoveTo(int, int) override {}
    void Show() override {}
};

} // namespace vistrel
