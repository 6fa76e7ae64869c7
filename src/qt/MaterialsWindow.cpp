/*
 * One class builds the Materials controls and reports what the user does; the other is the
 * interface through which the logic changes them. Building fills a map from item to widget, and
 * the view finds its targets there. A user action goes from a widget's signal to the dialog's
 * logic, and the result comes back through the view's setters. Either side may go first: the
 * window drops its reports once Detach() has cleared its logic pointer, and the view's calls on
 * the window do nothing once Qt has deleted it.
 */
#include "qt/MaterialsWindow.h"

#include "qt/ColourSwatch.h"
#include "qt/VistrelWidget.h"
#include "resources/DialogTexts.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vistrel {

namespace {

QString Text(std::string_view key) {
    // A string_view need not end in a null character, so the length is passed on with the pointer.
    const std::string_view text = resources::LoadDialogText(key);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A label whose mnemonic moves the focus to its control.
QLabel* LabelFor(std::string_view key, QWidget* buddy) {
    auto* label = new QLabel(Text(key));
    label->setBuddy(buddy);
    return label;
}

struct MapRowWidgets {
    const char* label;
    std::optional<MaterialsItem> amount; // the diffuse row has none
    MaterialsItem file;
    MaterialsItem browse;
};

// The table's order is the order of the rows on screen. BuildMapping() walks it with a fixed count
// of four, so a new row needs that bound changed as well.
constexpr MapRowWidgets kMapRowWidgets[] = {
    {"materials.map.diffuse", std::nullopt, MaterialsItem::DiffuseMapFile, MaterialsItem::DiffuseMapBrowse},
    {"materials.map.opacity", MaterialsItem::OpacityMapAmount, MaterialsItem::OpacityMapFile,
     MaterialsItem::OpacityMapBrowse},
    {"materials.map.bump", MaterialsItem::BumpMapAmount, MaterialsItem::BumpMapFile, MaterialsItem::BumpMapBrowse},
    {"materials.map.selfillum", MaterialsItem::SelfIllumMapAmount, MaterialsItem::SelfIllumMapFile,
     MaterialsItem::SelfIllumMapBrowse},
};

} // namespace

// The window ---------------------------------------------------------------------------------

MaterialsWindow::MaterialsWindow(CMaterialsDialog& dialog, QWidget* parent)
    : QDialog(parent), dialog_(&dialog), nameList_(new QComboBox(this)) {
    setWindowTitle(Text("materials.caption"));
    setModal(false);
    // The box is sized for 24 characters, not for its longest entry, so a long material name
    // cannot widen the window.
    nameList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    nameList_->setMinimumContentsLength(24);
    // This signal also fires when code changes the row, which is why the view's list setters block
    // it while they work.
    connect(nameList_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (dialog_) dialog_->OnSelectionChange(row);
    });

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(LabelFor("materials.name", nameList_));
    nameRow->addWidget(nameList_, 1);
    auto* upper = new QHBoxLayout;
    upper->addWidget(BuildColours());
    upper->addWidget(BuildParameters(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(upper);
    layout->addWidget(BuildMapping());
    layout->setSizeConstraint(QLayout::SetMinimumSize); // labels of either language fit
}

QLineEdit* MaterialsWindow::AddField(MaterialsItem item, int widthInDigits) {
    auto* edit = new QLineEdit(this);
    // With digits 8 pixels wide, a six-digit field is at least 6 * 8 + 16 = 64 pixels wide and at
    // most 128.
    const int digitsWide = edit->fontMetrics().horizontalAdvance(QString(widthInDigits, '0')) + 16;
    edit->setMinimumWidth(digitsWide);
    edit->setMaximumWidth(2 * digitsWide);
    edit->setAlignment(Qt::AlignRight);
    // Left (or Return pressed): the logic reads the text and shows the stored value.
    connect(edit, &QLineEdit::editingFinished, this, [this, item, edit] {
        // The text goes over as typed, with no validator here: reading it, and dealing with what
        // is not a number, is left to the logic.
        if (dialog_) dialog_->OnFieldLeft(item, edit->text().toStdString());
    });
    items_[item] = edit;
    return edit;
}

// A click only reports the item. The swatch keeps its colour until the logic calls PaintSwatch().
ColourSwatch* MaterialsWindow::AddSwatch(MaterialsItem item) {
    auto* swatch = new ColourSwatch(this);
    connect(swatch, &ColourSwatch::clicked, this, [this, item] {
        if (dialog_) dialog_->OnSwatchClicked(item);
    });
    items_[item] = swatch;
    return swatch;
}

QWidget* MaterialsWindow::BuildColours() {
    auto* group = new QGroupBox(Text("materials.colors"), this);
    auto* form = new QFormLayout(group);
    for (const auto& [key, item] : {std::pair{"materials.color.ambient", MaterialsItem::AmbientSwatch},
                                    std::pair{"materials.color.diffuse", MaterialsItem::DiffuseSwatch},
                                    std::pair{"materials.color.specular", MaterialsItem::SpecularSwatch}}) {
        // The swatch is made before its label, which needs it as its buddy.
        ColourSwatch* swatch = AddSwatch(item);
        form->addRow(LabelFor(key, swatch), swatch);
    }
    return group;
}

QWidget* MaterialsWindow::BuildParameters() {
    auto* group = new QGroupBox(Text("materials.parameters"), this);
    auto* grid = new QGridLayout(group);
    // Two columns of three, in tab order: the shininess and glow on the left, what rays
    // do at the surface on the right.
    const std::pair<const char*, MaterialsItem> fields[] = {
        {"materials.shininess", MaterialsItem::Shininess},
        {"materials.shininessstrength", MaterialsItem::ShininessStrength},
        {"materials.selfillum", MaterialsItem::SelfIllumination},
        {"materials.opacity", MaterialsItem::Opacity},
        {"materials.reflection", MaterialsItem::Reflection},
        {"materials.refraction", MaterialsItem::Refraction},
    };
    for (int i = 0; i < 6; ++i) {
        QLineEdit* edit = AddField(fields[i].second, 6);
        // The first three fields fill the left pair of columns and the rest the right pair. Field
        // 4, the reflection, gets row 4 % 3 = 1 and column (4 / 3) * 2 = 2 for its label, with its
        // edit in column 3.
        const int row = i % 3, column = (i / 3) * 2;
        grid->addWidget(LabelFor(fields[i].first, edit), row, column);
        grid->addWidget(edit, row, column + 1);
    }
    return group;
}

QWidget* MaterialsWindow::BuildMapping() {
    auto* group = new QGroupBox(Text("materials.mapping"), this);
    auto* grid = new QGridLayout(group);
    for (int row = 0; row < 4; ++row) {
        const MapRowWidgets& widgets = kMapRowWidgets[row];
        auto* file = new QLineEdit(this);
        file->setReadOnly(true); // a map is changed with "...", and removed by cancelling it
        file->setMinimumWidth(file->fontMetrics().horizontalAdvance(QString(24, 'x')));
        // This field is entered in the map by hand, not through AddField(), so leaving it reports
        // nothing to the logic. Its text comes only from SetItemText().
        items_[widgets.file] = file;
        auto* browse = new QPushButton(Text("materials.map.browse"), this);
        browse->setAutoDefault(false); // Return in a field takes its value; it opens no chooser
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 24);
        connect(browse, &QPushButton::clicked, this, [this, item = widgets.browse] {
            if (dialog_) dialog_->BrowseMap(item);
        });
        items_[widgets.browse] = browse;
        // The label's mnemonic leads to the first control of the row: the amount where there is
        // one, else the file field. The diffuse row leaves column 1 empty.
        QWidget* first = file;
        if (widgets.amount) {
            QLineEdit* amount = AddField(*widgets.amount, 4);
            grid->addWidget(amount, row, 1);
            first = amount;
        }
        grid->addWidget(LabelFor(widgets.label, first), row, 0);
        grid->addWidget(file, row, 2);
        grid->addWidget(browse, row, 3);
    }
    // Spare width goes to the file names.
    grid->setColumnStretch(2, 1);
    return group;
}

QWidget* MaterialsWindow::item(MaterialsItem item) const {
    // A lookup with find() adds no entry for an item that is not there, as operator[] would.
    const auto found = items_.find(item);
    return found == items_.end() ? nullptr : found->second;
}

// The cast gives null for an unknown item and for a control of another kind: asking for a browse
// button as a field returns null, and SetItemText() then does nothing.
QLineEdit* MaterialsWindow::field(MaterialsItem item) const { return qobject_cast<QLineEdit*>(this->item(item)); }

ColourSwatch* MaterialsWindow::swatch(MaterialsItem item) const { return qobject_cast<ColourSwatch*>(this->item(item)); }

// The logic closes the dialog and lets go of this window, which stays alive until Qt's
// handling of this event has returned.
void MaterialsWindow::closeEvent(QCloseEvent* event) {
    // The logic may destroy its view during this call, and the view's destructor calls Detach().
    // So dialog_ is read once, before the call, and not used after it.
    if (CMaterialsDialog* dialog = dialog_) dialog->OnCloseRequested();
    event->accept();
}

// QDialog's own reject() would hide the window without telling the logic. close() goes through
// closeEvent(), which does not call the base version, since that would lead back here.
void MaterialsWindow::reject() { close(); }

// The view ----------------------------------------------------------------------------------

QtMaterialsView::QtMaterialsView(CMaterialsDialog& dialog, QWidget* parent)
    : window_(new MaterialsWindow(dialog, parent)) {}

QtMaterialsView::~QtMaterialsView() {
    if (!window_) return; // deleted with its parent already
    // Detaching comes first because hiding can take the focus from a field, and its
    // editingFinished would then reach logic that is being destroyed. Deletion waits for the event
    // loop, as the window may still be inside its own closeEvent().
    window_->Detach();
    window_->hide();
    window_->deleteLater();
}

void QtMaterialsView::SetListItems(const std::vector<MaterialListItem>& items) {
    if (!window_) return;
    // Clearing the list and adding the first entry both change the current row, and unblocked they
    // would reach OnSelectionChange() as if the user had chosen. Each entry carries its material
    // index as item data, apart from its row.
    const QSignalBlocker quiet(window_->nameList()); // only the user's choices are reported
    window_->nameList()->clear();
    for (const MaterialListItem& item : items) window_->nameList()->addItem(FromUtf8(item.name), item.materialIndex);
}

void QtMaterialsView::SetListSelection(int row) {
    if (!window_) return;
    // Without the block, a selection made by the logic would come straight back to it. A row of -1
    // leaves nothing selected.
    const QSignalBlocker quiet(window_->nameList());
    window_->nameList()->setCurrentIndex(row);
}

void QtMaterialsView::SetItemText(MaterialsItem item, const std::string& text) {
    if (!window_) return;
    if (QLineEdit* edit = window_->field(item)) {
        edit->setText(FromUtf8(text));
        edit->setCursorPosition(0); // a long file name shows its start
    }
}

void QtMaterialsView::EnableItem(MaterialsItem item, bool enabled) {
    if (!window_) return;
    // item() is used here, not field(), so that edits, swatches and buttons can all be disabled.
    if (QWidget* widget = window_->item(item)) widget->setEnabled(enabled);
}

void QtMaterialsView::PaintSwatch(MaterialsItem swatch, std::optional<Rgb8> colour) {
    if (!window_) return;
    if (ColourSwatch* widget = window_->swatch(swatch))
        widget->setColour(colour ? std::optional<QColor>(QColor(colour->red, colour->green, colour->blue)) : std::nullopt);
}

std::optional<Rgb8> QtMaterialsView::AskColour(Rgb8 initial) {
    if (!window_) return std::nullopt;
    const QColor chosen = QColorDialog::getColor(QColor(initial.red, initial.green, initial.blue), window_);
    // Cancelling the chooser gives an invalid colour, which is returned as no answer.
    if (!chosen.isValid()) return std::nullopt;
    return Rgb8{static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
                static_cast<uint8_t>(chosen.blue())};
}

std::optional<std::string> QtMaterialsView::AskMapFile(const std::string& initialPath) {
    if (!window_) return std::nullopt;
    QFileDialog chooser(window_);
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setNameFilter(QtFileFilter(std::string(resources::LoadString(resources::ids::kFilterMapImages))));
    const QFileInfo start(FromUtf8(initialPath));
    // A folder is opened as it is. For anything else, such as "/maps/wood.tga", the chooser opens
    // "/maps" with "wood.tga" filled in, even if that file no longer exists.
    if (start.isDir()) {
        chooser.setDirectory(start.absoluteFilePath());
    } else {
        chooser.setDirectory(start.absolutePath());
        chooser.selectFile(start.fileName());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    return chooser.selectedFiles().front().toStdString();
}

// Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
// cursor stays.
void QtMaterialsView::ShowWaitCursor(bool shown) {
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::optional<ScreenRect> QtMaterialsView::WindowRect() const {
    if (!window_) return std::nullopt;
    const QRect frame = window_->frameGeometry();
    // QRect's right() and bottom() name the last pixel inside, while the edges returned lie one
    // past it. A frame at left 100 and 300 wide has right() 399 and gives 400.
    return ScreenRect{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

void QtMaterialsView::MoveTo(int left, int top) {
    if (!window_) return;
    window_->move(left, top);
    // Show() then keeps this place. The coordinates are those of the frame's corner, as in
    // WindowRect(), so a saved rectangle's left and top can be passed back unchanged.
    placed_ = true;
}

void QtMaterialsView::Show() {
    if (!window_) return;
    // Only MoveTo() sets placed_, so without it the window is put beside its parent at each
    // Show().
    if (!placed_) PlaceBesideParent();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// The first dialog opens beside the live view, to the right of its window as far as the
// screen allows (where the window will be, when it is not shown yet).
void QtMaterialsView::PlaceBesideParent() {
    QWidget* parent = window_->parentWidget();
    if (parent == nullptr) return; // Qt places it
    // The size must be settled before the width is used below, since the window may not have been
    // shown yet.
    window_->adjustSize();
    const QRect beside = parent->window()->frameGeometry();
    const QScreen* screen = parent->screen();
    int left = beside.right() + 1;
    // On a screen whose usable area ends at pixel 1919, a window 400 wide may start at 1520 at
    // most. A parent ending at 1599 would ask for 1600, so the window moves back to 1520 and
    // overlaps it.
    if (screen != nullptr) left = std::min(left, screen->availableGeometry().right() + 1 - window_->frameGeometry().width());
    // The window never starts left of its parent, even if it then runs off the screen's right
    // edge.
    window_->move(std::max(left, beside.left()), beside.top());
}

} // namespace vistrel
