/*
 * The dialog edits a widget's properties through controls that act as a buffer. Load() fills them
 * from the widget once, at the end of construction, and the widget changes only in Apply(), which
 * writes back the values that differ. OK applies and closes, Apply leaves the dialog open, and
 * Cancel closes without writing, so it does not take back an earlier Apply.
 */
#include "qt/PropertyPageDialog.h"

#include "qt/VistrelWidget.h"
#include "resources/DialogTexts.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vistrel {

namespace {

QString Text(std::string_view key) {
    const std::string_view text = resources::LoadDialogText(key);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// This overload looks up a numbered string, the other a dialog text by its key. Both pass the
// length because the view need not be null-terminated.
QString Text(int id) {
    const std::string_view text = resources::LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kPathFieldCharacters = 48; // wide enough for a path a user reads whole

} // namespace

PropertyPageDialog::PropertyPageDialog(VistrelWidget& widget, QWidget* parent)
    : QDialog(parent), widget_(widget), filename_(new QLineEdit(this)), polymode_(new QComboBox(this)),
      backfaceculling_(new QCheckBox(Text("proppage.backfaceculling"), this)),
      dither_(new QCheckBox(Text("proppage.dither"), this)), headlight_(new QCheckBox(Text("proppage.headlight"), this)),
      textureinterpolation_(new QCheckBox(Text("proppage.textureinterpolation"), this)),
      antialiase_(new QCheckBox(Text("proppage.antialiase"), this)),
      shademode_(new QCheckBox(Text(kStringMenuSmooth), this)) {
    setWindowTitle(Text(resources::ids::kPropertyPageCaption));
    for (const char* item : {"proppage.polymode.points", "proppage.polymode.wireframe", "proppage.polymode.shaded",
                             "proppage.polymode.textured"})
        polymode_->addItem(Text(item)); // item i is polymode i

    auto* browse = new QPushButton(Text("proppage.browse"), this);
    connect(browse, &QPushButton::clicked, this, &PropertyPageDialog::Browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(filename_);
    fileRow->addWidget(browse);
    filename_->setMinimumWidth(filename_->fontMetrics().averageCharWidth() * kPathFieldCharacters);

    // The labels are buddies of their fields, so Alt and the underlined letter go there.
    auto* fileLabel = new QLabel(Text("proppage.filename"), this);
    // The label is made by hand because its row holds a layout, and a form layout sets a buddy by
    // itself only when the field is a widget, as in the next row.
    fileLabel->setBuddy(filename_);
    auto* form = new QFormLayout;
    form->addRow(fileLabel, fileRow);
    form->addRow(Text("proppage.polymode"), polymode_);
    for (QCheckBox* box : {backfaceculling_, dither_, headlight_, textureinterpolation_, antialiase_, shademode_})
        form->addRow(box);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // The values are written before accept() closes the dialog, so whoever waits for the result
    // finds the widget already changed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &PropertyPageDialog::Apply);
    form->addRow(buttons);
    setLayout(form);
    Load();
}

void PropertyPageDialog::Load() {
    filename_->setText(widget_.filename());
    // A mode outside 0 to 3 selects nothing. Apply() skips an index of -1, so a widget with
    // polymode 7 keeps it unless the user picks an entry.
    polymode_->setCurrentIndex(widget_.polymode() >= 0 && widget_.polymode() <= 3 ? widget_.polymode() : -1);
    backfaceculling_->setChecked(widget_.backfaceculling());
    dither_->setChecked(widget_.dither());
    headlight_->setChecked(widget_.headlight());
    textureinterpolation_->setChecked(widget_.textureinterpolation());
    antialiase_->setChecked(widget_.antialiase());
    shademode_->setChecked(widget_.shademode());
}

// Each control is compared with the widget's present value, not with the one loaded, and a setter
// is called only on a difference. Pressing OK with nothing changed therefore does not set the file
// name again.
void PropertyPageDialog::Apply() {
    if (filename_->text() != widget_.filename()) {
        // When opener_ is set it receives the new name, and the widget's own setter is not called
        // from here.
        if (opener_) opener_(filename_->text());
        else widget_.setFilename(filename_->text());
    }
    if (polymode_->currentIndex() >= 0 && polymode_->currentIndex() != widget_.polymode())
        widget_.setPolymode(polymode_->currentIndex());
    if (backfaceculling_->isChecked() != widget_.backfaceculling()) widget_.setBackfaceculling(backfaceculling_->isChecked());
    if (dither_->isChecked() != widget_.dither()) widget_.setDither(dither_->isChecked());
    if (headlight_->isChecked() != widget_.headlight()) widget_.setHeadlight(headlight_->isChecked());
    if (textureinterpolation_->isChecked() != widget_.textureinterpolation())
        widget_.setTextureinterpolation(textureinterpolation_->isChecked());
    if (antialiase_->isChecked() != widget_.antialiase()) widget_.setAntialiase(antialiase_->isChecked());
    if (shademode_->isChecked() != widget_.shademode()) widget_.setShademode(shademode_->isChecked());
}

void PropertyPageDialog::Browse() {
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                        QtFileFilter(std::string(resources::LoadString(resources::ids::kFilter3dp))));
    // A cancelled chooser returns an empty string and the field keeps its text. A chosen file only
    // fills the field; it reaches the widget or opener_ with the next Apply().
    if (!chosen.isEmpty()) filename_->setText(chosen);
}

} // namespace vistrel
