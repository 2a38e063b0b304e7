#include "imaging/budget/WindowMemory.h"

#include <sys/resource.h>

#include <QCoreApplication>

#include "imaging/budget/MemoryRefusal.h"

std::optional<std::size_t> AddressSpaceLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::optional<QString> WindowMemoryRefusal(std::size_t limit) {
    if (limit >= kWindowNeedsBytes) return std::nullopt;
    auto const [needs, allows] = NeedTexts(kWindowNeedsBytes, limit);
    return QCoreApplication::translate("WindowMemory",
                                       "The program needs %1 of memory to show its window, and "
                                       "its address-space limit allows it %2.")
        .arg(needs, allows);
}
