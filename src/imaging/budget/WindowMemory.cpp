/*
 * Compares the process's own address-space and data limits with measured needs and, where one
 * falls short, builds the text that refuses the window. The limits are read first and passed in,
 * so the decision itself depends on nothing but its argument. A missing limit counts as room
 * enough throughout.
 */
#include "imaging/budget/WindowMemory.h"

#include <sys/resource.h>

#include <QCoreApplication>

#include "imaging/budget/MemoryRefusal.h"

namespace {

// The soft limit, the one the kernel enforces; a failed query reads as no limit.
std::optional<std::size_t> Limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

bool Holds(std::optional<std::size_t> const& limit, std::size_t need) {
    return !limit || *limit >= need;
}

}  // namespace

OwnMemoryLimits OwnMemoryLimits::OfThisProcess() {
    return {Limit(RLIMIT_AS), Limit(RLIMIT_DATA)};
}

std::optional<WindowRefusal> WindowMemoryRefusal(OwnMemoryLimits const& limits) {
    struct Bound {
        std::optional<std::size_t> limit;
        std::size_t need;
        char const* words;
    } const bounds[] = {
        {limits.addressSpace, kWindowNeedsBytes,
         QT_TRANSLATE_NOOP("WindowMemory",
                           "The program needs %1 of memory to show its window, and its "
                           "address-space limit allows it %2.")},
        {limits.data, kWindowNeedsDataBytes,
         QT_TRANSLATE_NOOP("WindowMemory",
                           "The program needs %1 of memory to show its window, and its "
                           "data-size limit allows it %2.")},
    };
    // Address space is checked first, and the first limit too small is the only one told:
    // 700,000,000 bytes of it is refused against 736,000,000.
    for (Bound const& bound : bounds) {
        if (Holds(bound.limit, bound.need)) continue;
        // Reading the limit is valid here because a missing one has already passed Holds.
        auto const [needs, allows] = NeedTexts(bound.need, *bound.limit);
        // The box must fit under both limits, not just the one named in the text.
        return WindowRefusal{
            QCoreApplication::translate("WindowMemory", bound.words).arg(needs, allows),
            Holds(limits.addressSpace, kStartRefusalBoxNeedsBytes) &&
                Holds(limits.data, kStartRefusalBoxNeedsDataBytes)};
    }
    return std::nullopt;
}
