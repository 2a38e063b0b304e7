/*
 * Gives the whole test run its own home folder, made before GoogleTest starts.
 */
#include <gtest/gtest.h>

#include "support/TestHome.h"

int main(int argc, char** argv) {
    velmo::test::TestHome home;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
