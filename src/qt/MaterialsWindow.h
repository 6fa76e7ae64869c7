#pragma once
// The Materials dialog's window: a thin Qt view over CMaterialsDialog. The window lays
// out the controls (the name list; the Colors, Parameters and Mapping groups) and hands
// every user action to the dialog's logic, which decides what is shown.
//
// QtMaterialsView is the window as the logic sees it, and is owned by the logic. The
// window itself may be what led to the logic's end (its close box), so it is never
// deleted at once: when the view goes, the window is cut off from the logic, hidden, and
// deleted once Qt's own handling has returned.

#include "materials/MaterialsDialog.h"
#include "materials/MaterialsDialogView.h"

#include <QDialog>
#include <QPointer>

#include <map>

class QComboBox;
class QLineEdit;

namespace vistrel {

class ColourSwatch;

class MaterialsWindow final : public QDialog {
    Q_OBJECT
public:
    MaterialsWindow(CMaterialsDialog& dialog, QWidget* parent);

    // The logic is gone: from now on the window reports nothing.
    void Detach() { dialog_ = nullptr; }

    QComboBox* nameList() const { return nameList_; }
    // A control by its number in the dialog resource; null for the name list.
    QWidget* item(MaterialsItem item) const;
    QLineEdit* field(MaterialsItem item) const;
    ColourSwatch* swatch(MaterialsItem item) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Escape closes the dialog as its close box does

private:
    QWidget* BuildColours();
    QWidget* BuildParameters();
    QWidget* BuildMapping();
    QLineEdit* AddField(MaterialsItem item, int widthInDigits);
    ColourSwatch* AddSwatch(MaterialsItem item);

    CMaterialsDialog* dialog_;
    QComboBox* nameList_;
    std::map<MaterialsItem, QWidget*> items_;
};

class QtMaterialsView final : public MaterialsDialogView {
public:
    // The window is made now (hidden); `parent` is the window it belongs to.
    QtMaterialsView(CMaterialsDialog& dialog, QWidget* parent);
    ~QtMaterialsView() override;

    MaterialsWindow* window() const { return window_; }

    void SetListItems(const std::vector<MaterialListItem>& items) override;
    void SetListSelection(int row) override;
    void SetItemText(MaterialsItem item, const std::string& text) override;
    void EnableItem(MaterialsItem item, bool enabled) override;
    void PaintSwatch(MaterialsItem swatch, std::optional<Rgb8> colour) override;
    std::optional<Rgb8> AskColour(Rgb8 initial) override;
    std::optional<std::string> AskMapFile(const std::string& initialPath) override;
    void ShowWaitCursor(bool shown) override;
    std::optional<ScreenRect> WindowRect() const override;
    void MoveTo(int left, int top) override;
    void Show() override;

private:
    void PlaceBesideParent();

    QPointer<MaterialsWindow> window_;
    bool placed_ = false; // moved to where the last dialog was closed
};

} // namespace vistrel
