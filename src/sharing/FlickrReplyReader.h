#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QXmlStreamReader>

#include "sharing/FlickrTypes.h"

// Reads one XML reply of the photo service: on "ok" collects the requested
// elements; on failure takes the service's error code and message.
class FlickrReplyReader {
    Q_DECLARE_TR_FUNCTIONS(FlickrReplyReader)

public:
    void parse(QByteArray const& data, QString const& rootName, QtfRequest const& request);

    QtfResponse response;
    QtfError error;

private:
    void readData(QtfRequest const& request);
    void readErrorElement();
    void readError();
    void readUnknownElement();

    QXmlStreamReader xml;
    bool sawError = false;
};
