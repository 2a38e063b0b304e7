/*
 * Looks for a tracer in this process's own procfs status and raises SIGTRAP only when it finds
 * one.
 */
#include "platform/Debugger.h"

#include <QFile>
#include <csignal>

namespace platform {

bool DebuggerAttached() {
    QFile status(QStringLiteral("/proc/self/status"));
    // A status that cannot be opened counts as no debugger, so no trap follows.
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QByteArray const tracer("TracerPid:");
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(tracer)) return line.mid(tracer.size()).trimmed().toLongLong() != 0;
    }
    return false;
}

void BreakIntoDebugger() {
    if (DebuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace platform
