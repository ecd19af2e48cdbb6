// Main of the test programs that use Qt: one application object on the offscreen platform
// for the whole run, so no display is needed.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // QUOR_TEST_PLATFORM lets a test start a copy of its program on a real display.
    const QByteArray platform = qgetenv("QUOR_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
