/*
 * Answers Qt's ideal thread count, or 1 when multithreading is off.
 */
#include "framework/RenderThreads.h"

#include <QThread>

int RenderThreads(bool multithreaded) {
    return multithreaded ? QThread::idealThreadCount() : 1;
}
