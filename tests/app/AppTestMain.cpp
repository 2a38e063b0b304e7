/*
 * Runs the tests inside one application object. The environment is set before that object is
 * built, because Qt picks its platform then, and the image pyramid is destroyed while the object
 * still exists.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/StandaloneHostApplication.h"
#include "support/TestHome.h"

int main(int argc, char** argv) {
    velmo::test::TestHome home;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        // The final 0 keeps a platform the caller has already chosen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    setenv("VELMO_DATA_DIR", VELMO_TEST_DATA_DIR, 1);
    // As the program does at start.
    StandaloneHostApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    int const result = RUN_ALL_TESTS();
    app.hostAdapter.DestroyImagePyramid();
    return result;
}
