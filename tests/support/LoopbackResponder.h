#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

namespace velmo::test {

// An HTTP server on 127.0.0.1 for the tests of network clients: it records
// every request and answers each with a canned reply.
class LoopbackResponder : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QString path;
        // As sent (still percent-encoded) and decoded.
        QByteArray rawQuery;
        QUrlQuery query;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        // The Content-Length announced, when not the body's: a larger one
        // makes a reply that breaks off before its end.
        qsizetype announcedLength = -1;
    };

    LoopbackResponder();

    // http://127.0.0.1:PORT followed by the path.
    QUrl Address(QString const& path = QStringLiteral("/")) const;

    // The reply to every later request, unless a handler is set.
    void SetReply(Reply reply) { canned = std::move(reply); }
    void SetHandler(std::function<Reply(Request const&)> handler) {
        this->handler = std::move(handler);
    }

    QList<Request> const& Requests() const { return requests; }
    // Runs the event loop until n requests have arrived or the time is up.
    bool WaitForRequests(int n, int milliseconds = 10000);

signals:
    void RequestReceived();

private:
    void Serve(QTcpSocket* socket);

    QTcpServer server;
    Reply canned;
    std::function<Reply(Request const&)> handler;
    QList<Request> requests;
};

// Runs the event loop until the condition holds or the time is up.
bool WaitUntil(std::function<bool()> const& condition, int milliseconds = 10000);

}  // namespace velmo::test
