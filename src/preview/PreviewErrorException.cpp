#include "preview/PreviewErrorException.h"

#include <QObject>

PreviewErrorException::PreviewErrorException(ZkResult result) {
    switch (result) {
        case kZkOutOfMemory:
            message = QObject::tr(
                "The filter ran out of available memory while rendering the preview image.");
            break;
        case kZkFailed:
            message = QObject::tr(
                "A general error occurred during previewing.  Restarting the application may fix "
                "the problem.");
            break;
        default:
            break;
    }
}
