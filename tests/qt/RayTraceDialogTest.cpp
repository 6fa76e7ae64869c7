// The RayTrace dialog and the Image View as a user drives them: the first values, the
// ranges, View and Custom, renders on the worker with the dialog still answering, Cancel
// answered No and Yes, the TGA file after each render, the Image View's modes, position,
// Correct aspect, Save and Copy, and raytrace refused while a download runs.

#include "qt/ImageViewWindow.h"
#include "qt/RayTraceDialog.h"
#include "qt/VistrelWidget.h"
#include "raytrace/RayScene.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace vistrel {
namespace {

// A dialog over a small scene whose questions the test answers.
struct RayTraceDialogTest : ::testing::Test {
    Scene scene;
    std::unique_ptr<CRayTraceDialog> dialog;
    std::vector<QString> warnings;
    std::vector<QString> questions;
    bool answerYes = false;
    std::optional<QString> saveAnswer;

    void SetUp() override {
        RememberedRayTraceSettings() = RayTraceSettings(); // as in a fresh process
        testing::BuildShowcase(scene);
        Open(QSize(800, 600));
    }
    void TearDown() override {
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Open(QSize viewSize) {
        dialog = std::make_unique<CRayTraceDialog>(scene, viewSize);
        DialogPrompts& prompts = dialog->prompts();
        prompts.warn = [this](QWidget*, const QString& text) { warnings.push_back(text); };
        prompts.askYesNo = [this](QWidget*, const QString& text) {
            questions.push_back(text);
            return answerYes;
        };
        prompts.chooseSaveFile = [this](QWidget*, const QString&, const QString&) { return saveAnswer; };
        dialog->show();
    }

    template <typename Widget = QLineEdit>
    Widget* Control(int id) {
        auto* widget = dialog->findChild<Widget*>(QString::number(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    QString Text(int id) { return Control(id)->text(); }
    void SetText(int id, const QString& text) { Control(id)->setText(text); }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }

    void UseCustomSize(int width, int height) {
        Click(1067);
        SetText(1045, QString::number(width));
        SetText(1046, QString::number(height));
    }

    // Runs the event loop until the render has ended and its end has been handled.
    bool WaitForRenderEnd() {
        QElapsedTimer clock;
        clock.start();
        while (dialog->rendering() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();
        return !dialog->rendering();
    }

    QSize ViewPictureSize() {
        return dialog->session().WithViewPicture(
            [](const ImageBitmap& picture) { return QSize(picture.width, picture.height); });
    }
};

QString Loaded(int id) {
    const std::string_view text = resources::LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TEST_F(RayTraceDialogTest, OpensWithTheFirstValuesAndTheViewSize) {
    EXPECT_EQ(Text(1047), "3");
    EXPECT_EQ(Text(1035), "1");
    EXPECT_EQ(Text(1036), "32");
    EXPECT_TRUE(Control<QRadioButton>(1066)->isChecked());
    EXPECT_EQ(Text(1045), "800");
    EXPECT_EQ(Text(1046), "600");
    EXPECT_FALSE(Control(1045)->isEnabled());
    EXPECT_FALSE(Control(1046)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(1056)->isChecked());
    EXPECT_EQ(Text(203), "");
    EXPECT_EQ(Control<QPushButton>(2)->text(), Loaded(resources::ids::kButtonClose));

    // "Custom" enables the edits and keeps their numbers; closing with "View" chosen makes
    // the view's size the remembered custom size.
    Click(1067);
    EXPECT_TRUE(Control(1045)->isEnabled());
    EXPECT_EQ(Text(1045), "800");
    Click(1066);
    EXPECT_FALSE(Control(1045)->isEnabled());
    Control<QCheckBox>(1056)->setChecked(false);
    SetText(1047, "5");
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    const RayTraceSettings& remembered = RememberedRayTraceSettings();
    EXPECT_TRUE(remembered.useViewSize);
    EXPECT_EQ(remembered.customWidth, 800);
    EXPECT_EQ(remembered.customHeight, 600);
    EXPECT_EQ(remembered.maxRayDepth, 5);
    EXPECT_EQ(scene.castShadows, 0);

    // The next dialog starts from there, with no file name.
    Open(QSize(640, 480));
    EXPECT_EQ(Text(1047), "5");
    EXPECT_EQ(Text(1045), "640");
    EXPECT_FALSE(Control<QCheckBox>(1056)->isChecked());
    EXPECT_EQ(dialog->outputPath(), "");
}

TEST_F(RayTraceDialogTest, OutOfRangeNumbersAreReportedAndStartNoRender) {
    const QString sizeRange = QString::fromStdString(resources::FormatString(kStringDialogNeedsInteger, {"16", "10240"}));
    struct Case {
        int id;
        const char* text;
        QString message;
    } cases[] = {
        {1045, "15", sizeRange},
        {1046, "10241", sizeRange},
        {1045, "abc", sizeRange},
        {1047, "0", QString::fromStdString(resources::FormatString(kStringDialogNeedsInteger, {"1", "16"}))},
        {1035, "5", QString::fromStdString(resources::FormatString(kStringDialogNeedsInteger, {"0", "4"}))},
        {1036, "256", QString::fromStdString(resources::FormatString(kStringDialogNeedsInteger, {"0", "255"}))},
    };
    for (const Case& c : cases) {
        UseCustomSize(16, 16);
        SetText(1047, "3"), SetText(1035, "1"), SetText(1036, "32");
        SetText(c.id, c.text);
        warnings.clear();
        Click(1);
        ASSERT_EQ(warnings.size(), 1u) << c.id << " " << c.text;
        EXPECT_EQ(warnings[0], c.message);
        EXPECT_FALSE(dialog->rendering()) << c.id;
    }
}

TEST_F(RayTraceDialogTest, ACustomRenderOpensTheImageViewAtItsEnd) {
    UseCustomSize(16, 16);
    Click(1);
    EXPECT_TRUE(warnings.empty());
    ASSERT_TRUE(WaitForRenderEnd());
    ASSERT_NE(dialog->imageView(), nullptr) << "no view was open: one opens at the end";
    EXPECT_TRUE(dialog->imageView()->saveAction()->isEnabled());
    EXPECT_TRUE(dialog->imageView()->copyAction()->isEnabled());
    EXPECT_EQ(ViewPictureSize(), QSize(16, 16));
    EXPECT_FALSE(Control<QPushButton>(1081)->isEnabled()) << "Image... while a view is open";
    EXPECT_EQ(dialog->findChild<QLabel*>("1052")->text(), Loaded(resources::ids::kStatusRenderFinished));
    EXPECT_EQ(Control<QPushButton>(2)->text(), Loaded(resources::ids::kButtonClose));
    EXPECT_TRUE(Control<QPushButton>(1)->isEnabled());
    EXPECT_TRUE(Control(1045)->isEnabled()) << "Custom is still chosen";

    // The picture in the view is the render's.
    const QImage shown = dialog->imageView()->picture();
    ASSERT_EQ(shown.size(), QSize(16, 16));
    EXPECT_NE(shown.pixel(8, 8), shown.pixel(0, 0)) << "something of the scene is seen";

    // Closing the dialog closes the view too.
    QPointer<CImageViewDialog> view = dialog->imageView();
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST_F(RayTraceDialogTest, WhileARenderRunsTheDialogAnswersAndCancelAsks) {
    UseCustomSize(2400, 1800);
    SetText(1035, "0");
    dialog->OpenImageView();
    Click(1);
    ASSERT_TRUE(dialog->rendering());
    EXPECT_FALSE(Control<QPushButton>(1)->isEnabled());
    EXPECT_EQ(Control<QPushButton>(2)->text(), Loaded(resources::ids::kButtonCancel));
    for (int id : {1035, 1036, 1047, 1045, 1046})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_FALSE(dialog->imageView()->saveAction()->isEnabled());

    // RayTrace again does nothing; the events keep coming while the worker traces.
    dialog->accept();
    EXPECT_TRUE(warnings.empty());
    QElapsedTimer clock;
    clock.start();
    while (ViewPictureSize().width() < 30 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GE(ViewPictureSize().width(), 30) << "the view grows pass by pass";
    EXPECT_TRUE(dialog->rendering());

    // Cancel answered No: the render goes on; the dialog stays.
    answerYes = false;
    Click(2);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], Loaded(resources::ids::kConfirmCancelRaytrace));
    EXPECT_TRUE(dialog->rendering());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->session().cancelRequested());

    // Yes: it stops at the end of its pass, with the grid reached.
    answerYes = true;
    dialog->reject(); // Esc and the close box take the same way
    EXPECT_TRUE(dialog->session().cancelRequested());
    EXPECT_FALSE(Control<QPushButton>(2)->isEnabled());
    ASSERT_TRUE(WaitForRenderEnd());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_LT(ViewPictureSize().width(), 2400);
    EXPECT_TRUE(dialog->imageView()->saveAction()->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(2)->isEnabled());
    EXPECT_EQ(Control<QPushButton>(2)->text(), Loaded(resources::ids::kButtonClose));
}

TEST_F(RayTraceDialogTest, TheChosenFileIsWrittenAfterEveryRender) {
    QTemporaryDir folder;
    const QString path = folder.filePath("picture.tga");
    saveAnswer = path;
    Click(1044);
    EXPECT_EQ(Text(203), "picture.tga");
    EXPECT_EQ(dialog->outputPath(), path);
    UseCustomSize(32, 24);
    for (int render = 0; render < 2; ++render) {
        std::filesystem::remove(path.toStdString());
        Click(1);
        ASSERT_TRUE(WaitForRenderEnd());
        ASSERT_TRUE(std::filesystem::exists(path.toStdString())) << render;
        EXPECT_EQ(std::filesystem::file_size(path.toStdString()), 18u + 32 * 24 * 3);
    }
    // Browsing again and cancelling keeps the name.
    saveAnswer.reset();
    Click(1044);
    EXPECT_EQ(dialog->outputPath(), path);
}

TEST_F(RayTraceDialogTest, TheImageViewKeepsItsPictureModeAndPlace) {
    UseCustomSize(320, 240);
    SetText(1035, "0");
    Click(1);
    ASSERT_TRUE(WaitForRenderEnd());
    CImageViewDialog* view = dialog->imageView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(CImageViewDialog::stretchToWindow()) << "Mode 1 at first";
    EXPECT_TRUE(view->mode1Action()->isChecked());
    EXPECT_TRUE(view->correctAspectAction()->isEnabled());

    // Correct aspect: a 300 x 300 client area becomes 400 wide.
    view->SetStretchToWindow(true);
    EXPECT_TRUE(view->correctAspectAction()->isEnabled());
    view->resize(300 + view->width() - view->canvas()->width(), 300 + view->height() - view->canvas()->height());
    ASSERT_EQ(view->canvas()->size(), QSize(300, 300));
    view->CorrectAspect();
    EXPECT_EQ(view->canvas()->size(), QSize(400, 300));
    view->SetStretchToWindow(false);
    EXPECT_FALSE(view->correctAspectAction()->isEnabled());
    view->SetStretchToWindow(true);

    // Copy: the clipboard gets the picture.
    view->CopyToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), view->picture().convertToFormat(QImage::Format_RGB32));

    // Save Image: a place that cannot be written says so; the picture stays.
    saveAnswer = "/nonexistent-folder/picture.tga";
    view->SaveImage();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], Loaded(resources::ids::kSaveAccessDenied));
    QTemporaryDir folder;
    saveAnswer = folder.filePath("saved.tga");
    view->SaveImage();
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(saveAnswer->toStdString()), 230418u);

    // Closing hands the picture back; reopening shows it at the same place, in Mode 2.
    view->move(123, 77);
    const QPoint placed = view->pos();
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->imageView(), nullptr);
    EXPECT_TRUE(Control<QPushButton>(1081)->isEnabled());
    EXPECT_TRUE(dialog->session().hasKeptImage());
    Click(1081);
    view = dialog->imageView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pos(), placed);
    EXPECT_TRUE(view->mode2Action()->isChecked());
    EXPECT_EQ(view->picture().size(), QSize(320, 240));
    EXPECT_FALSE(view->saveAction()->isEnabled()) << "grayed when a view opens";
    view->SetStretchToWindow(false); // back to the process's first mode for the other tests
}

TEST_F(RayTraceDialogTest, YesJustAsTheRenderEndsDoesNothingMore) {
    UseCustomSize(16, 16);
    Click(1);
    // The render ends while the question is up (its end is handled meanwhile).
    dialog->prompts().askYesNo = [this](QWidget*, const QString&) {
        WaitForRenderEnd();
        return true;
    };
    Click(2);
    EXPECT_FALSE(dialog->rendering());
    EXPECT_FALSE(dialog->session().cancelRequested());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Control<QPushButton>(2)->isEnabled());
    EXPECT_EQ(Control<QPushButton>(2)->text(), Loaded(resources::ids::kButtonClose));
    ASSERT_NE(dialog->imageView(), nullptr);
    EXPECT_EQ(ViewPictureSize(), QSize(16, 16));
}

// The widgets' side of the worker: renders with Cancel, the Image View opened and closed
// and the dialog closed at random moments, as fast as the event loop goes.
TEST_F(RayTraceDialogTest, RandomClicksDuringRendersNeitherHangNorCrash) {
    std::mt19937 random(7);
    answerYes = true;
    for (int round = 0; round < 12; ++round) {
        UseCustomSize(320 + 64 * (round % 4), 240);
        SetText(1035, QString::number(round % 3));
        Click(1);
        QElapsedTimer clock;
        clock.start();
        while (dialog->rendering() && clock.elapsed() < 30000) {
            switch (random() % 5) {
            case 0: Click(1081); break; // Image...
            case 1:
                if (dialog->imageView()) dialog->imageView()->close();
                break;
            case 2:
                if (random() % 3 == 0) Click(2); // Cancel, answered Yes
                break;
            default: break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        ASSERT_TRUE(WaitForRenderEnd()) << round;
        if (round % 4 == 3) { // the dialog closes and the next one opens
            dialog->reject();
            EXPECT_FALSE(dialog->isVisible());
            Open(QSize(320, 240));
        }
    }
}

// Runs `step` on the next modal dialog as soon as it is up.
void OnNextModal(std::function<void(QWidget*)> step) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            step(modal);
        }
    });
    poll->start();
}

TEST(RaytraceMethod, RefusedWhileDownloadingThenOpensTheDialogOverTheView) {
    VistrelWidget widget;
    widget.resize(400, 300);
    QSignalSpy shown(&widget.host(), &QtHost::messageShown);
    widget.setFilename(VISTREL_SAMPLE_SCENE);
    ASSERT_TRUE(widget.control().downloadsRunning());
    OnNextModal([](QWidget* modal) { modal->close(); }); // the warning box
    widget.raytrace();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown[0][0].toString(), Loaded(resources::ids::kRaytraceNotReady));

    QElapsedTimer clock;
    clock.start();
    while (widget.control().downloadsRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(widget.control().downloadsRunning());
    QString viewWidth;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CRayTraceDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        viewWidth = dialog->findChild<QLineEdit*>("1045")->text();
        dialog->reject();
    });
    RememberedRayTraceSettings() = RayTraceSettings();
    widget.raytrace(); // returns when the dialog closes
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(viewWidth, QString::number(qRound(400 * widget.devicePixelRatioF())));
}

} // namespace
} // namespace vistrel
