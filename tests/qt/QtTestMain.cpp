// GoogleTest under a Qt application, so tests can run the event loop and make widgets.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication application(argc, argv); // widgets too; tests run with QT_QPA_PLATFORM=offscreen
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
