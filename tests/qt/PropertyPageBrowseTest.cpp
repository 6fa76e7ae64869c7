// The property page's browse button: a file dialog for .3dp files whose answer goes into
// the file name box only; the property changes when the page is applied, and a cancelled
// dialog leaves the box as it was.

#include "qt/PropertyPageDialog.h"
#include "qt/VistrelWidget.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

// Answers every modal file dialog with `answer` while it lives (a dialog may take a moment,
// while its folder loads, before it accepts a selection); records the dialog's filters.
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(std::function<void(QFileDialog&)> answer) {
        QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) return;
            filters = dialog->nameFilters();
            answer(*dialog);
        });
        poll_.start(10);
    }
    QStringList filters;

private:
    QTimer poll_;
};

QPushButton* BrowseButton(PropertyPageDialog& page) {
    for (QPushButton* button : page.findChildren<QPushButton*>())
        if (button->text() == "...") return button;
    return nullptr;
}

TEST(PropertyPage, BrowseFillsTheFileNameBoxOnlyAndCancelLeavesItAlone) {
    const QString chosen = QFileInfo(VISTREL_SAMPLE_SCENE).absoluteFilePath();
    struct Case {
        const char* what;
        std::function<void(QFileDialog&)> answer;
        QString boxAfter;
    };
    const Case cases[] = {
        {"cancelled", [](QFileDialog& dialog) { dialog.reject(); }, "typed.3dp"},
        {"confirmed", [chosen](QFileDialog& dialog) {
             // As a user types the path into the name box and presses Open.
             auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
             if (name != nullptr) name->setText(chosen);
             QMetaObject::invokeMethod(&dialog, "accept");
         }, chosen},
    };
    for (const Case& item : cases) {
        VistrelWidget widget;
        PropertyPageDialog page(widget, nullptr);
        auto* box = page.findChild<QLineEdit*>();
        QPushButton* browse = BrowseButton(page);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(browse, nullptr);
        box->setText("typed.3dp");

        FileDialogAnswerer answerer(item.answer);
        browse->click(); // returns once the dialog has been answered
        EXPECT_EQ(box->text(), item.boxAfter) << item.what;
        EXPECT_TRUE(answerer.filters.contains("3DP files (*.3dp)"))
            << item.what << ": " << answerer.filters.join(";;").toStdString();
        EXPECT_EQ(widget.filename(), "") << item.what << ": the property waits for Apply";
    }
}

} // namespace
} // namespace vistrel
