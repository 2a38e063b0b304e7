#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "support/TestHome.h"

int main(int argc, char** argv) {
    velmo::test::TestHome home;
    // Test discovery runs this program without the tests' environment, so the
    // platform is chosen here rather than by CTest.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
