// GoogleTest under a Qt application, so tests can run the event loop and make widgets.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Widgets are tested without a display unless a platform is chosen explicitly.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv); // widgets too; tests run with QT_QPA_PLATFORM=offscreen
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
