// Replayed input end to end: a scene streamed through the Qt host, a script of a glide
// click and a drag played on the control, and the picture compared before and after;
// a malformed script refused with its line; the recorder writing what it saw.

#include "app/EventScript.h"
#include "control/VistrelCtrl.h"
#include "download/StreamFixture.h"
#include "qt/EventRecorder.h"
#include "qt/QtHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace vistrel::testing {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Replay : ::testing::Test {
    QTemporaryDir folder;
    QtHost host;
    CVistrelCtrl control{host};

    std::string PathOf(const char* name) const { return folder.filePath(name).toStdString(); }

    void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Streams the icosphere scene to its end and paints it once.
    void LoadScene() {
        File3dpScene scene = SceneOfKnownMesh(KnownIcosphere());
        for (File3dpMaterial& material : scene.materials) // light grey, so the sphere shows on black
            for (int i = 0; i < 4; ++i) material.parameters.diffuse[i] = material.parameters.ambient[i] = 0.8f;
        const std::vector<uint8_t> bytes = Build3dpFile(scene);
        const std::string path = PathOf("sphere.3dp");
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        control.setFilename(path);
        QElapsedTimer clock;
        clock.start();
        while (control.downloadsRunning() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_FALSE(control.downloadsRunning());
        ASSERT_GT(control.scene().objectCount(), 0);
        ASSERT_TRUE(control.OnDraw(kWidth, kHeight));
    }

    // Pixels that differ from the background, the colour of the corner pixel (the
    // sphere sits in the middle).
    int CoveredPixels() const {
        const uint8_t* background = control.surface().pixelAt(0, 0);
        int covered = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = control.surface().pixelAt(x, y);
                if (p[0] != background[0] || p[1] != background[1] || p[2] != background[2]) ++covered;
            }
        return covered;
    }
    float EyeDistance() const { return Length(control.scene().view.eye - control.scene().center); }
};

TEST_F(Replay, AGlideClickAndADragPlayedFromAScriptChangeThePicture) {
    LoadScene();
    const std::vector<uint8_t> before = control.surface().RowsTopDown();
    const int coveredBefore = CoveredPixels();
    ASSERT_GT(coveredBefore, 0);
    const float distanceBefore = EyeDistance();

    const std::string script = PathOf("path.events");
    WriteFile(script,
              "# glide closer to the middle, then pan a little with Alt\n"
              "press 80 60\n"
              "release 80 60\n"
              "wait 1100\n"
              "press 80 60 alt\n"
              "move 90 60 alt\n"
              "move 100 60 alt\n"
              "release 100 60\n");
    std::string error;
    ASSERT_TRUE(PlayEventScript(control, host, script, kWidth, kHeight, error)) << error;

    EXPECT_LT(EyeDistance(), distanceBefore * 0.75f) << "the glide brought the eye closer";
    EXPECT_EQ(control.interaction().glideRemainingMs, 0);
    EXPECT_FALSE(control.interaction().dragging);
    // The last event's paint shows the final view: closer, so more of the sphere.
    EXPECT_NE(control.surface().RowsTopDown(), before);
    EXPECT_GT(CoveredPixels(), coveredBefore);
}

TEST_F(Replay, AMalformedScriptIsRefusedWithItsLineAndNothingIsPlayed) {
    LoadScene();
    const Vec3 eye = control.scene().view.eye;
    const std::string script = PathOf("bad.events");
    WriteFile(script, "press 80 60\nwait 1100\nmove 1 2 sideways\n");
    std::string error;
    EXPECT_FALSE(PlayEventScript(control, host, script, kWidth, kHeight, error));
    EXPECT_EQ(error, script + ": line 3: unknown word \"sideways\" for move");
    EXPECT_EQ(control.scene().view.eye, eye);

    EXPECT_FALSE(PlayEventScript(control, host, PathOf("missing.events"), kWidth, kHeight, error));
    EXPECT_EQ(error, PathOf("missing.events") + ": cannot be read");
}

TEST(EventRecorder, WritesPressesMovesAndReleasesThatReadBack) {
    QTemporaryDir folder;
    const QString path = folder.filePath("recorded.events");
    QWidget widget;
    widget.resize(200, 100);
    EventRecorder recorder(&widget);
    QString error;
    ASSERT_TRUE(recorder.open(path, error)) << error.toStdString();

    // Moves come with the left button held, as in a drag.
    const auto send = [&widget](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, keys);
        QCoreApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseMove, {15.5, 25}, Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, {15, 25}, Qt::RightButton, Qt::NoModifier);
    send(QEvent::MouseButtonDblClick, {15, 25}, Qt::LeftButton, Qt::NoModifier); // not recorded
    recorder.close();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<InputEvent> events;
    std::string problem;
    ASSERT_TRUE(ParseInputEvents(file.readAll().toStdString(), events, problem)) << problem;
    std::vector<std::string> lines;
    for (const InputEvent& event : events)
        if (event.kind != InputEventKind::Wait) lines.push_back(FormatInputEvent(event));
    const double ratio = widget.devicePixelRatioF();
    ASSERT_EQ(ratio, 1.0);
    EXPECT_EQ(lines, (std::vector<std::string>{"press 10 20 left ctrl", "move 15 25 shift ctrl", "release 15 25 right"}));
}

} // namespace
} // namespace vistrel::testing

int main(int argc, char** argv) {
    // Widgets without a display (also when CTest lists the tests).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
