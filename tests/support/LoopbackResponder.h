#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

#include "support/WaitUntil.h"

namespace velmo::test {

// https://127.0.0.1:PORT with a port nothing listens on: every connection is
// refused at once.
QUrl RefusingAddress();

// A port on 127.0.0.1 that never completes a TCP handshake: its listening
// socket's queue is full and never taken from, so the system drops every
// further connection attempt unanswered, as a host behind a firewall does.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(UnansweredPort const&) = delete;
    UnansweredPort& operator=(UnansweredPort const&) = delete;

    bool IsValid() const { return port != 0; }
    // http://127.0.0.1:PORT (https when secure) followed by the path.
    QUrl Address(QString const& path = QStringLiteral("/"), bool secure = false) const;

private:
    int listener = -1;
    int filler = -1;
    quint16 port = 0;
};

// An HTTP server on 127.0.0.1 (or another loopback address) for the tests of
// network clients: it records every request and answers each with a canned
// reply. Built with a test certificate it speaks HTTPS; the trusted one is
// added to the default TLS configuration's authorities, the untrusted one
// never is.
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
        // Sent in chunks with no Content-Length, as a reply of unknown size.
        bool chunked = false;
        // Further header lines, such as "Location: ...".
        QList<QByteArray> headers = {};
        // Nothing is sent and the connection is held open: a server that
        // never answers.
        bool stall = false;
        // When not 0, the body goes out this many bytes every trickleEvery
        // milliseconds, after the head.
        qsizetype trickle = 0;
        int trickleEvery = 100;

        static Reply Silence() {
            Reply reply;
            reply.stall = true;
            return reply;
        }
        // A server that answers a byte now and then: ten a second, for far
        // longer than any test waits.
        static Reply Dribble() {
            Reply reply{200, QByteArray(4000, ' '), "application/json"};
            reply.trickle = 1;
            return reply;
        }
        // A server that answers one byte a second.
        static Reply Drip() {
            Reply reply = Dribble();
            reply.trickleEvery = 1000;
            return reply;
        }
        // A redirection to the address, with a body a client must not read.
        static Reply Redirection(int status, QUrl const& to) {
            Reply reply{status, R"({"error":"moved"})", "application/json"};
            reply.headers = {"Location: " + to.toEncoded()};
            return reply;
        }
    };

    enum class Certificate { None, Trusted, Untrusted };

    // Listens on host, a loopback address such as 127.0.0.2.
    explicit LoopbackResponder(Certificate certificate = Certificate::None,
                               QHostAddress const& host = QHostAddress(QHostAddress::LocalHost));

    // http://HOST:PORT (https with a certificate) followed by the path.
    QUrl Address(QString const& path = QStringLiteral("/")) const;

    // The reply to every later request, unless a handler is set.
    void SetReply(Reply reply) { canned = std::move(reply); }
    void SetHandler(std::function<Reply(Request const&)> handler) {
        this->handler = std::move(handler);
    }
    // Reads later requests as a slow line brings them: this many bytes every
    // tenth of a second, through a small receive buffer, so that a client
    // sees its bytes taken at that pace (plain HTTP only).
    void SetReadPace(qsizetype bytesPerTenth);

    QList<Request> const& Requests() const { return requests; }
    // Runs the event loop until n requests have arrived or the time is up.
    bool WaitForRequests(int n, int milliseconds = kPatience);

signals:
    void RequestReceived();

private:
    // Reads at most most bytes (all there are when negative) from the
    // connection into what it brought so far; true once a whole request was
    // there and has been answered.
    bool Take(QTcpSocket* socket, QByteArray& brought, qsizetype most);
    void Serve(QTcpSocket* socket, Request const& request);

    std::unique_ptr<QTcpServer> server;
    bool secure = false;
    qsizetype readPace = 0;
    Reply canned;
    std::function<Reply(Request const&)> handler;
    QList<Request> requests;
};

// A slow line for the clients' tests (SetReadPace): an upload of this many
// bytes takes several times a stall limit of two seconds to go through it.
inline constexpr qsizetype kSlowLinePace = 2048;
inline constexpr qsizetype kSlowUploadBytes = 200 * 1024;

// Keeps every message the program logs while it lives, and passes each on.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;

    QStringList messages;

private:
    static void Record(QtMsgType type, QMessageLogContext const& context, QString const& message);
    static LogCapture* current;
    QtMessageHandler previous;
    LogCapture* outer;
};

}  // namespace velmo::test
