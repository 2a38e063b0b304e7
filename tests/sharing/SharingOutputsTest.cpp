// The program registers its three outputs with the main working window.
#include <gtest/gtest.h>

#include "camera/VelmoOutputs.h"
#include "sharing/SharingOutputs.h"

namespace {

TEST(SharingOutputsTest, EveryOutputOfTheWindowIsRegistered) {
    RegisterSharingOutputs();
    for (VelmoOutput const output :
         {VelmoOutput::SaveToDisk, VelmoOutput::Flickr, VelmoOutput::Facebook}) {
        VelmoOutputCommand const& command = RegisteredVelmoOutput(output);
        ASSERT_TRUE(command);
        // Without a live look and queued photos nothing is output.
        EXPECT_FALSE(command(nullptr, {}, 0));
        RegisterVelmoOutput(output, {});
    }
}

}  // namespace
