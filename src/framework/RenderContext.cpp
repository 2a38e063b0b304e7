#include "framework/RenderContext.h"

#include <QSettings>

#include "framework/SettingsKeys.h"
#include "imaging/HostMemory.h"

RenderContext::RenderContext(std::shared_ptr<State> prepared) : state(std::move(prepared)) {}

RenderContext::~RenderContext() {
    if (state) state->RenderEnded();
    if (givesBuffersBack) host_trim();
}

namespace {

thread_local int drivenHere = 0;

}  // namespace

RenderContext::Driving::Driving() {
    ++drivenHere;
}

RenderContext::Driving::~Driving() {
    --drivenHere;
}

bool RenderContext::Driving::Here() {
    return drivenHere > 0;
}

void RenderContext::FirstWords::Tell(QString const& told) {
    std::lock_guard const held(lock);
    if (words.isEmpty()) words = told;
}

QString RenderContext::FirstWords::Told() const {
    std::lock_guard const held(lock);
    return words;
}

int SpeedFavorPreference() {
    return QSettings().value(SPEED_FAVOR_FACTOR_STR, RenderContext::kDefaultSpeedFavor).toInt();
}
