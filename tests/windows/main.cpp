#include "runtime_folder.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char* argv[])
{
    // Every test runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests start a fresh copy of this program, which has its own Qt.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProvideRuntimeFolder();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
