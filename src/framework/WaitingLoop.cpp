#include "framework/WaitingLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace ZkProcess {

void WaitingLoop::Pass(double blockDone) const {
    if (configuration.renderMode != 3 && configuration.renderMode != 4) {
        if (configuration.standalone) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        } else {
            QCoreApplication::sendPostedEvents();
        }
    }
    if (configuration.CheckAbort()) abort.Abort();
    progress.Update(blockDone);
    configuration.UpdateProgress(progress.value / static_cast<double>(progress.steps));
}

}  // namespace ZkProcess
