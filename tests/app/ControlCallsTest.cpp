// `vistrel view --call`: method names as a script spells them, the nearest name for a
// misspelt one, and the calls made in order once the scene has arrived.

#include "app/ControlCalls.h"
#include "qt/VistrelWidget.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace vistrel::app {
namespace {

// Each row drives ParseControlCall once. An empty error marks a row that must be accepted; any
// other text is the complete message expected. The messages are built with FormatString from the
// string table, so a row pins the string id and the inserted names, not the wording.
TEST(ControlCalls, NamesAreMatchedAsAScriptSpellsThem) {
    struct Case {
        const char* text;
        const char* method;   // "" when refused
        const char* argument; // nullptr = none
        std::string error;
    } cases[] = {
        {"raytrace", "raytrace", nullptr, ""},
        {"RayTrace", "raytrace", nullptr, ""},
        {"save3dp=out/scene.3dp", "save3DP", "out/scene.3dp", ""},
        {"save3DS=a=b.3ds", "save3DS", "a=b.3ds", ""},
        {"save", "save", nullptr, ""},
        {"save=", "save", "", ""},
        {"aboutbox", "AboutBox", nullptr, ""},
        {"raytrac", "", nullptr, resources::FormatString(kStringCallUnknown, {"raytrac", "raytrace"})},
        {"sav3ds=x.3ds", "", nullptr, resources::FormatString(kStringCallUnknown, {"sav3ds", "save3DS"})},
        {"About", "", nullptr, resources::FormatString(kStringCallUnknown, {"About", "AboutBox"})},
        {"raytrace=fast", "", nullptr, resources::FormatString(kStringCallTakesNoArgument, {"raytrace"})},
        {"AboutBox=1", "", nullptr, resources::FormatString(kStringCallTakesNoArgument, {"AboutBox"})},
    };
    for (const Case& c : cases) {
        ControlCall call;
        std::string error;
        // The first '=' ends the name, and what follows is the argument even if it holds another
        // '=': "save3DS=a=b.3ds" gives "a=b.3ds".
        const bool parsed = ParseControlCall(c.text, call, error);
        EXPECT_EQ(parsed, c.error.empty()) << c.text;
        // For a refused row only the message counts; the contents of call are not checked.
        if (!parsed) {
            EXPECT_EQ(error, c.error) << c.text;
            continue;
        }
        EXPECT_EQ(call.method, c.method) << c.text;
        // "save" has no argument at all, while "save=" has an empty one; only has_value() tells
        // the two apart.
        EXPECT_EQ(call.argument.has_value(), c.argument != nullptr) << c.text;
        if (c.argument) {
            EXPECT_EQ(*call.argument, c.argument) << c.text;
        }
        // The text keeps the script's own spelling: for "RayTrace" the method becomes "raytrace"
        // but the text stays "RayTrace".
        EXPECT_EQ(call.text, c.text);
    }
}

// Reports a refused text with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the list then still has one entry per text.
std::vector<ControlCall> Calls(std::initializer_list<std::string> texts) {
    std::vector<ControlCall> calls;
    for (const std::string& text : texts) {
        ControlCall call;
        std::string error;
        EXPECT_TRUE(ParseControlCall(text, call, error)) << error;
        calls.push_back(call);
    }
    return calls;
}

TEST(ControlCalls, RunInOrderOnceTheSceneHasArrived) {
    // Qt reads the platform name while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "app_tests";
    // QApplication holds on to argc and argv, so they are locals declared before it and outlive
    // it.
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // The message a failed save shows is answered as soon as it is up.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        // A modal dialog runs its own event loop, in which this timer still ticks; without the
        // close, the wait loop below would not get control back. The pointer is null on ticks with
        // no dialog up.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    answerer.start(10);
    QTemporaryDir folder;
    const std::string scene3dp = folder.filePath("copy.3dp").toStdString();
    const std::string scene3ds = folder.filePath("copy.3ds").toStdString();
    {
        VistrelWidget widget;
        // Scheduled before the file name is set, so the calls have to wait for the scene. The
        // first two write files the test can look for; the third aims at a folder that does not
        // exist and must fail.
        ScheduleControlCalls(widget, Calls({"save3DP=" + scene3dp, "save=" + scene3ds,
                                            "save3DS=" + folder.filePath("missing/x.3ds").toStdString()}));
        ::testing::internal::CaptureStderr();
        widget.setFilename(VISTREL_SAMPLE_SCENE);
        // No events have been processed since setFilename, so a file here would mean a call ran
        // without waiting.
        EXPECT_FALSE(std::filesystem::exists(scene3dp)) << "nothing before the scene has arrived";
        QElapsedTimer clock;
        clock.start();
        // The file of the second call ends the wait, with 20 seconds as the limit for a scene that
        // does not load.
        while (!std::filesystem::exists(scene3ds) && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // Gives events still queued a last turn before the captured text is read.
        QCoreApplication::processEvents();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(std::filesystem::exists(scene3dp));
        EXPECT_TRUE(std::filesystem::exists(scene3ds)) << "save's question answered with the path";
        // The notice has to quote the failed call together with its argument.
        EXPECT_NE(printed.find(resources::FormatString(kStringCallFailed,
                                                       {"save3DS=" + folder.filePath("missing/x.3ds").toStdString()})),
                  std::string::npos)
            << printed;
    }
    {
        // A scene that never arrives runs nothing, and says so.
        VistrelWidget widget;
        ScheduleControlCalls(widget, Calls({"save3DP=" + folder.filePath("never.3dp").toStdString()}));
        ::testing::internal::CaptureStderr();
        widget.setFilename(folder.filePath("no-such-scene.3dp"));
        QElapsedTimer clock;
        clock.start();
        // No output file will appear here, so the end of the downloads ends the wait instead.
        while (widget.control().downloadsRunning() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find(std::string(resources::LoadString(kStringCallNotRun))), std::string::npos) << printed;
        EXPECT_FALSE(std::filesystem::exists(folder.filePath("never.3dp").toStdString()));
    }
}

} // namespace
} // namespace vistrel::app
