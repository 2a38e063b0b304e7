#pragma once

#include <QHash>
#include <QtGlobal>
#include <optional>

namespace platform {

// The bytes a process has sent over its TCP connections and their peers have
// received, as the kernel counts them: those acknowledged, and those the
// peer reported received beyond a lost packet while that is sent again
// (which on a slow line whose queue overflows can take many seconds). A
// program's own count of bytes sent is what it handed to its sockets, which a
// send buffer takes at once however slow the line; this count moves at the
// pace of the line. (What arrives is the program's own to count: on the line
// it would include the framing of every encrypted record, which a server that
// sends a byte now and then would make many times larger.) Of several
// connections, only the busiest counts at each look, so that many that each
// hardly move do not add up to one that moves.
class TcpTraffic {
public:
    enum class Start {
        kNow,       // connections already open count from now
        kFromOpen,  // every connection counts whole (a process just started)
    };

    // The connections process pid holds, only those to remotePort unless it
    // is 0.
    TcpTraffic(qint64 pid, quint16 remotePort, Start start);

    // Bytes delivered since construction, at each look on the busiest of the
    // connections seen; none when the system cannot tell (no socket
    // diagnostics, or the process is gone).
    std::optional<qint64> Delivered();
    // Whether a connection has been seen so far.
    bool SawConnection() const { return sawConnection; }

private:
    qint64 pid;
    quint16 remotePort;
    // The most bytes each connection (by socket inode) was seen to have
    // delivered.
    QHash<quint64, quint64> mostSeen;
    qint64 delivered = 0;
    bool sawConnection = false;
};

// Whether this system lets TcpTraffic count at all.
bool CanCountTcpTraffic();

}  // namespace platform
