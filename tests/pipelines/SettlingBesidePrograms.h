#pragma once

#include <QString>
#include <atomic>
#include <optional>
#include <thread>

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "imaging/AbortTester.h"
#include "imaging/RenderException.h"
#include "pipelines/BlockRoom.h"

namespace velmo::test {

// A render's cancel, which a test gives.
class PeerCancel : public AbortTester {
public:
    bool Test() const override { return cancelled; }
    void TestThrow() const override {
        if (cancelled) throw RenderAbortException();
    }
    std::atomic<bool> cancelled{false};
};

// A render's block settling in a machine of 1 GiB (the output and the
// other programs' reservations it is told of set aside), its plan taking
// `needs` bytes, on a thread of its own; a block of the render `context`,
// where one is given.
class Settling {
public:
    explicit Settling(std::size_t needs, RenderContext* context = nullptr)
        : thread([this, needs, context] {
              RenderParameters<unsigned char> params;
              params.abortTester = &cancel;
              params.threads = 1;
              params.context = context;
              try {
                  reserved = SettleInTheLedger(params, 0, [&](MeasureRoom const& measure) {
                                 std::optional<MemoryRoom> const room = measure();
                                 if (!room || room->bytes < needs)
                                     throw RenderRefusedException(QStringLiteral("refused"));
                                 return needs;
                             }).Bytes();
              } catch (RenderRefusedException const& refusal) {
                  words = refusal.why;
                  refused = true;
              } catch (RenderAbortException const&) {
              }
              done = true;
          }) {}
    ~Settling() {
        cancel.cancelled = true;
        thread.join();
    }
    Settling(Settling const&) = delete;
    Settling& operator=(Settling const&) = delete;

    std::atomic<bool> done{false};
    std::atomic<bool> refused{false};
    std::atomic<std::size_t> reserved{0};
    // The refusal's words, once done.
    QString words;

private:
    PeerCancel cancel;
    std::thread thread;
};

// The machine of 1 GiB a Settling measures, what it sets aside (the output,
// other programs' unspent reservations) taken from it.
inline constexpr std::size_t kSettlingMachine = std::size_t{1} << 30;
inline std::optional<MemoryRoom> SettlingMachine(std::size_t aside, std::size_t) {
    return MemoryRoom{aside < kSettlingMachine ? kSettlingMachine - aside : 0};
}

}  // namespace velmo::test
