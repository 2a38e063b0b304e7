/*
 * Answers the system's locale unless an override, held in one static shared by both functions, is
 * set.
 */
#include "platform/SystemLocale.h"

namespace platform {
namespace {
std::optional<QLocale>& Override() {
    static std::optional<QLocale> locale;
    return locale;
}
}  // namespace

QLocale SystemLocale() {
    return Override() ? *Override() : QLocale::system();
}

void OverrideSystemLocale(std::optional<QLocale> locale) {
    Override() = std::move(locale);
}

}  // namespace platform
