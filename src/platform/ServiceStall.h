#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/TcpTraffic.h"

// A request to a web service that moves less than kServiceLeastRate bytes a
// second, sent and received together, for this long is given up: a slow line
// still moves far more, while a server that never answers, or one that sends
// a byte now and then, cannot keep the user waiting for ever.
inline constexpr std::chrono::seconds kServiceStallLimit{60};
inline constexpr qint64 kServiceLeastRate = 16;

// Watches one transfer and calls stalled once less than the least rate has
// moved for the limit. What moved is what arrived, as the transfer counts
// it, and what was sent: delivered on the line (see TcpTraffic) once one
// of the transfer's connections is seen there, and until then, or where the
// kernel cannot tell, as the transfer counts it.
class StallWatch : public QObject {
public:
    enum Side { kSent, kReceived };

    StallWatch(std::chrono::seconds limit, std::optional<platform::TcpTraffic> line,
               std::function<void()> stalled, QObject* parent);

    // The transfer's own count of the bytes moved in one direction so far.
    void Counted(Side side, qint64 total);
    // Ends the watch: stalled is not called after this.
    void Stop();

private:
    void LookAtLine();
    void Moved(qint64 bytes);

    std::optional<platform::TcpTraffic> line;
    std::function<void()> stalled;
    QTimer limitTimer;
    QTimer lineTimer;
    qint64 enough;
    qint64 sinceStart = 0;
    qint64 counted[2] = {0, 0};
    qint64 lineDelivered = 0;
    bool lineSeen = false;
};
