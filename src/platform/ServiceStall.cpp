#include "platform/ServiceStall.h"

#include <algorithm>

StallWatch::StallWatch(std::chrono::seconds limit, std::optional<platform::TcpTraffic> line,
                       std::function<void()> stalled, QObject* parent)
    : QObject(parent),
      line(std::move(line)),
      stalled(std::move(stalled)),
      enough(kServiceLeastRate * qint64(limit.count())) {
    limitTimer.setSingleShot(true);
    limitTimer.setInterval(limit);
    connect(&limitTimer, &QTimer::timeout, this, [this] {
        lineTimer.stop();
        if (this->stalled) this->stalled();
    });
    limitTimer.start();
    if (!this->line) return;
    // Often enough that a line that moves is seen to before the limit runs out.
    lineTimer.setInterval(std::min<std::chrono::milliseconds>(
        std::chrono::seconds(1), std::chrono::milliseconds(limit) / 4));
    connect(&lineTimer, &QTimer::timeout, this, &StallWatch::LookAtLine);
    lineTimer.start();
}

void StallWatch::Counted(Side side, qint64 total) {
    qint64 const bytes = total - counted[side];
    counted[side] = total;
    // Once the line is seen, the transfer's own count of bytes sent is only
    // what its send buffer took.
    if (side == kReceived || !lineSeen) Moved(bytes);
}

void StallWatch::LookAtLine() {
    std::optional<qint64> const delivered = line->Delivered();
    if (!delivered || !line->SawConnection()) return;
    lineSeen = true;
    Moved(*delivered - lineDelivered);
    lineDelivered = *delivered;
}

void StallWatch::Moved(qint64 bytes) {
    if (bytes <= 0 || !limitTimer.isActive()) return;
    // The wait starts anew once as much has moved since it last started as
    // the least rate gives over the whole limit, so a byte now and then does
    // not hold the transfer open.
    sinceStart += bytes;
    if (sinceStart < enough) return;
    sinceStart = 0;
    limitTimer.start();
}

void StallWatch::Stop() {
    limitTimer.stop();
    lineTimer.stop();
}
