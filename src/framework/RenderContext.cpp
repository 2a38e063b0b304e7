#include "framework/RenderContext.h"

#include <QSettings>

#include "framework/SettingsKeys.h"

RenderContext::RenderContext(std::shared_ptr<State> prepared) : state(std::move(prepared)) {}

RenderContext::~RenderContext() {
    if (state) state->RenderEnded();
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

void RenderContext::FirstWords::Tell(QString const& told, QString const& file) {
    std::lock_guard const held(lock);
    if (!words.isEmpty()) return;
    words = told;
    changingFile = file;
}

QString RenderContext::FirstWords::Told() const {
    std::lock_guard const held(lock);
    return words;
}

QString RenderContext::FirstWords::ChangingFile() const {
    std::lock_guard const held(lock);
    return changingFile;
}

int SpeedFavorPreference() {
    return QSettings().value(SPEED_FAVOR_FACTOR_STR, RenderContext::kDefaultSpeedFavor).toInt();
}
