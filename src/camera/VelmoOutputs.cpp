/*
 * Keeps one command per output, indexed by the enum's value; a fourth output needs a larger array.
 */
#include "camera/VelmoOutputs.h"

#include <array>

namespace {

std::array<VelmoOutputCommand, 3>& Commands() {
    // Built on first use, before any registration reaches it.
    static std::array<VelmoOutputCommand, 3> commands;
    return commands;
}

}  // namespace

void RegisterVelmoOutput(VelmoOutput output, VelmoOutputCommand command) {
    Commands()[static_cast<std::size_t>(output)] = std::move(command);
}

VelmoOutputCommand const& RegisteredVelmoOutput(VelmoOutput output) {
    return Commands()[static_cast<std::size_t>(output)];
}
