#pragma once

#include <QMetaType>
#include <QString>
#include <exception>

#include "imaging/ZkResult.h"

// Why a preview render failed, as the message the user is shown. Travels by
// value through the renderingError signals.
class PreviewErrorException : public std::exception {
public:
    PreviewErrorException() = default;
    // The message for out of memory and for a general failure; empty for any other code.
    explicit PreviewErrorException(ZkResult result);

    QString message;
};

Q_DECLARE_METATYPE(PreviewErrorException)
