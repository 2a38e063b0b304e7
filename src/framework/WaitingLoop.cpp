#include "framework/WaitingLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "imaging/HostMemory.h"

namespace ZkProcess {

void WaitingLoop::Pass(double blockDone) const {
    if (configuration.renderMode != 3 && configuration.renderMode != 4) {
        // What the events start (a thumbnail, a check) is not this render's
        // work: it does not take the render's buffers.
        HostBuffersHere const nobodys(nullptr);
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
