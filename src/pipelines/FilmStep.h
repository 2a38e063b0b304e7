#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "effects/FilmOperation.h"

// One operation of a film look in its place in the look's list, with where
// it reports within its task's progress.
template <class Share>
struct FilmStep {
    std::shared_ptr<FilmOperation const> operation;
    // The shares its parts report into, in the order of the parts.
    std::vector<Share> parts;
    // The share a step has done when it ends, for a step whose work is cut
    // into bands that report nothing of their own.
    std::optional<Share> share;
};
