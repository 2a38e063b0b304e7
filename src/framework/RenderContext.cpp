/*
 * Implements what a render's threads share through its context: the first failure told and the
 * time spent waiting for other programs, each behind its own mutex. Destroying the context tells
 * the prepared state that the render has ended.
 */
#include "framework/RenderContext.h"

#include <QSettings>

#include "framework/SettingsKeys.h"

RenderContext::RenderContext(std::shared_ptr<State> prepared) : state(std::move(prepared)) {}

RenderContext::~RenderContext() {
    if (state) state->RenderEnded();
}

namespace {

// A count, not a flag: when a nested render's Driving ends, 2 falls to 1 and Here() stays true for
// the outer one.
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
    // The first words win, and their file is stored with them under one lock, so the two belong
    // together.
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

RenderContext::OthersWaitedFor::Waiting::Waiting(OthersWaitedFor& waited) : waited(waited) {
    std::lock_guard const held(waited.lock);
    // Only the first waiter starts the clock and the last stops it, so overlapping waits count
    // once: 0 to 5 s and 3 to 8 s make 8 s, not 10.
    if (waited.waiting++ == 0) waited.since = std::chrono::steady_clock::now();
}

RenderContext::OthersWaitedFor::Waiting::~Waiting() {
    std::lock_guard const held(waited.lock);
    if (--waited.waiting == 0) waited.before += std::chrono::steady_clock::now() - waited.since;
}

std::chrono::steady_clock::duration RenderContext::OthersWaitedFor::Waited() const {
    std::lock_guard const held(lock);
    return before + (waiting > 0 ? std::chrono::steady_clock::now() - since
                                 : std::chrono::steady_clock::duration{});
}

bool RenderContext::OthersWaitedFor::WaitedOut() const {
    std::lock_guard const held(lock);
    return out;
}

void RenderContext::OthersWaitedFor::WaitOut() {
    std::lock_guard const held(lock);
    out = true;
}

int SpeedFavorPreference() {
    return QSettings().value(SPEED_FAVOR_FACTOR_STR, RenderContext::kDefaultSpeedFavor).toInt();
}
