#include "framework/RenderContext.h"

#include <QSettings>

#include "framework/SettingsKeys.h"
#include "imaging/HostMemory.h"

RenderContext::RenderContext(std::shared_ptr<State> prepared) : state(std::move(prepared)) {}

RenderContext::~RenderContext() {
    if (givesBuffersBack) host_trim();
}

void RenderContext::Refuse(QString const& why) {
    std::lock_guard const lock(refusing);
    if (refusal.isEmpty()) refusal = why;
}

QString RenderContext::Refusal() const {
    std::lock_guard const lock(refusing);
    return refusal;
}

int SpeedFavorPreference() {
    return QSettings().value(SPEED_FAVOR_FACTOR_STR, RenderContext::kDefaultSpeedFavor).toInt();
}

void RenderContext::TellWhyItFails(QString const& words) {
    std::lock_guard const held(failureLock);
    if (failure.isEmpty()) failure = words;
}

QString RenderContext::WhyItFailed() const {
    std::lock_guard const held(failureLock);
    return failure;
}
