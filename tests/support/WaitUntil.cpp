/*
 * Polls a condition while running Qt events; it is checked before the deadline, so even a zero
 * limit tests it once.
 */
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace velmo::test {

bool WaitUntil(std::function<bool()> const& condition, int milliseconds) {
    QDeadlineTimer const deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace velmo::test
