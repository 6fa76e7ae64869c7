/*
 * Supplies the prompts that ask through Qt's modal dialogs, each returning once the user has
 * answered, and converts the UTF-8 resource texts to QString.
 */
#include "qt/DialogPrompts.h"

#include "qt/VistrelWidget.h"
#include "resources/DialogTexts.h"
#include "resources/StringTable.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vistrel {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// window() is the top-level ancestor, so a prompt raised from a child widget still carries its
// dialog's title.
QString TitleOf(QWidget* parent) { return parent != nullptr ? parent->window()->windowTitle() : QString(); }

} // namespace

QString LoadQString(int id) { return FromUtf8(resources::LoadString(id)); }
QString LoadQDialogText(const char* key) { return FromUtf8(resources::LoadDialogText(key)); }

DialogPrompts DialogPrompts::Interactive() {
    DialogPrompts prompts;
    prompts.askYesNo = [](QWidget* parent, const QString& question) {
        // Anything but Yes counts as no, including Escape.
        return QMessageBox::question(parent, TitleOf(parent), question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    prompts.warn = [](QWidget* parent, const QString& text) { QMessageBox::warning(parent, TitleOf(parent), text); };
    prompts.chooseSaveFile = [](QWidget* parent, const QString& filter,
                                const QString& suffix) -> std::optional<QString> {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile); // the folder must exist; an existing file is asked about
        dialog.setNameFilter(QtFileFilter(filter.toStdString()));
        // Completes a name typed without an extension: with "bmp", "scene" becomes "scene.bmp".
        dialog.setDefaultSuffix(suffix);
        // The empty check keeps front() below valid.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };
    return prompts;
}

} // namespace vistrel
