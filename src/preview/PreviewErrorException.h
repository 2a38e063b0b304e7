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
    // Where the render told why it failed or was refused, in words for its
    // user (RenderFailure, RenderRefusedException), the message gives them.
    // changingFile: the file whose writing made the render fail, where that
    // did (RenderFailure::ChangingFile).
    explicit PreviewErrorException(ZkResult result, QString const& why = {},
                                   QString const& changingFile = {});

    // The error of the exception being handled: a refusal's or a failure's
    // own words, memory short, or a general failure. Only inside a catch.
    static PreviewErrorException OfCurrentException();

    QString message;
    QString changingFile;
};

Q_DECLARE_METATYPE(PreviewErrorException)
