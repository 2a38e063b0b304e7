#pragma once

#include <QString>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "effects/layers/LayerPictureDecoder.h"
#include "support/WaitUntil.h"

namespace velmo::test {

// The host's layer picture decoder, in place of it while one lives, each
// decoding noted (whole in memory or kept aside) and held until `together`
// have run at once since it started or `total` have started, so that the
// decodings let in at once are seen at once; `whileRunning`, where set, is called by each as it is
// let go, before it decodes.
class WatchedLayerDecoder {
public:
    WatchedLayerDecoder(int together, int total)
        : host(&InstalledLayerPictureDecoder()),
          watching{host->header, &Decode, host->limits},
          together(together),
          total(total) {
        watched = this;
        SetLayerPictureDecoder(&watching);
    }
    ~WatchedLayerDecoder() {
        SetLayerPictureDecoder(host);
        watched = nullptr;
    }
    WatchedLayerDecoder(WatchedLayerDecoder const&) = delete;
    WatchedLayerDecoder& operator=(WatchedLayerDecoder const&) = delete;

    int aside = 0;
    int inMemory = 0;
    int mostRunning = 0;
    std::function<void()> whileRunning;
    // A decoding waited the whole of the test's patience.
    bool waitedTooLong = false;

private:
    static bool Decode(QString const& path, int w, int h, LayerPictureRows const& rows) {
        WatchedLayerDecoder& seen = *watched;
        {
            std::unique_lock held(seen.lock);
            ++(rows.aside ? seen.aside : seen.inMemory);
            int const gatheredBefore = seen.gathered;
            seen.mostRunning = std::max(seen.mostRunning, ++seen.running);
            if (seen.running >= seen.together) ++seen.gathered;
            ++seen.started;
            seen.changed.notify_all();
            // Let go once `together` ran at once since it came, not only
            // while they still do: woken late (one core, a loaded machine),
            // it may find the others it ran beside ended already, and no
            // decoding left to come would wake it again.
            if (!seen.changed.wait_for(held, std::chrono::milliseconds(kPatience), [&] {
                    return seen.gathered != gatheredBefore || seen.started >= seen.total;
                })) {
                seen.waitedTooLong = true;
            }
            if (seen.whileRunning) seen.whileRunning();
        }
        bool const decoded = seen.host->decode(path, w, h, rows);
        std::lock_guard const held(seen.lock);
        --seen.running;
        return decoded;
    }

    static inline WatchedLayerDecoder* watched = nullptr;
    LayerPictureDecoder const* const host;
    LayerPictureDecoder const watching;
    int const together;
    int const total;
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    int started = 0;
    // The times `together` or more ran at once, each counted as it came.
    int gathered = 0;
};

}  // namespace velmo::test
