#pragma once

#include <QMap>
#include <QMetaType>
#include <QMultiMap>
#include <QString>

// Value types of the photo service client.

// A method of the service and its arguments, name to value.
struct QtfMethod {
    QtfMethod() = default;
    QtfMethod(QString method, QMap<QString, QString> args = {})
        : method(std::move(method)), args(std::move(args)) {}
    QString method;
    QMap<QString, QString> args;
};

// Reply element name to the comma-separated names of the attributes wanted of it.
using QtfRequest = QMap<QString, QString>;

// One collected reply element: its text and the requested attributes (empty
// text for one the element lacks).
struct QtfTag {
    QString value;
    QMap<QString, QString> attrs;
};

// Element name to tag; several elements of one name are all kept, the one
// read last first.
using QtfResponse = QMultiMap<QString, QtfTag>;

struct QtfError {
    // The client's own codes; any other code is the service's.
    enum Code {
        NoError = 0,
        NetworkError = 1001,
        BadReply = 1002,
        // No key or secret, or an address that is not HTTPS: nothing was sent.
        NotConfigured = 1003,
        // The photo to upload could not be read: nothing was sent.
        UnreadablePhoto = 1004,
        // The service reported a failure without an error code.
        UnexplainedFailure = 1005,
    };
    int code = NoError;
    QString message;
};

// A photo to upload: its file, the id of the photo it replaces (empty for a
// new one) and the further upload fields.
struct QtfPhoto {
    QString file;
    QString photoId;
    QMap<QString, QString> args;
};

Q_DECLARE_METATYPE(QtfResponse)
Q_DECLARE_METATYPE(QtfError)
