/*
 * Runs small servers on the loopback interface that give network clients chosen replies, refusals
 * or silence. A new connection gets a byte buffer of its own, and Take fills it as bytes arrive or
 * at a timed pace. Once the head and the announced body are there, Serve records the request, asks
 * the handler or the canned reply what to send, and writes it at once or hands its body to
 * Trickle. Everything in the responder runs on the event loop, so a test must let that loop turn
 * for any of it to happen.
 */
#include "support/LoopbackResponder.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace velmo::test {

namespace {

// The body as chunks of 64 KB, then the empty chunk that ends it.
QByteArray Chunked(QByteArray const& body) {
    // Sizes go out in hexadecimal. A body of 70000 bytes becomes "10000" with 65536 bytes, then
    // "1170" with the other 4464. An empty body gives the ending chunk alone.
    QByteArray chunks;
    for (qsizetype start = 0; start < body.size(); start += 1 << 16) {
        QByteArray const chunk = body.mid(start, 1 << 16);
        chunks += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return chunks + "0\r\n\r\n";
}

QByteArray StatusText(int status) {
    // The number is what a client goes by; a code without a phrase here still gets a word, so the
    // status line keeps its three parts.
    switch (status) {
        case 200:
            return "OK";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// Sends bytes a piece every interval milliseconds, then closes; a client
// that hangs up ends it early.
void Trickle(QTcpSocket* socket, QByteArray const& bytes, qsizetype piece, int interval) {
    // As a child of the socket the timer dies with it, so no tick meets a deleted socket.
    auto* const timer = new QTimer(socket);
    // Shared because a lambda's own copies are const, and the count must last from tick to tick
    // after this function has returned.
    auto const sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, piece, sent] {
        // The close comes one tick after the last piece. Five bytes in pieces of two go out as 2,
        // 2 and 1, and the fourth tick finds the count at 6 and disconnects. Empty bytes close at
        // the first tick.
        if (*sent >= bytes.size() || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(bytes.mid(*sent, piece));
        *sent += piece;
    });
    timer->start(interval);
}

QByteArray ReadCertificateFile(QString const& name) {
    QFile file(QStringLiteral(VELMO_TEST_CERTIFICATE_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A server speaking TLS with the named certificate. The trusted certificate
// joins the default configuration's authorities once, so clients built with
// the default configuration verify it like any other.
std::unique_ptr<QTcpServer> SecureServer(QString const& name) {
    // A file that cannot be read gives empty bytes, and so a null certificate or key: the server
    // is still built, but has nothing to show a client in the handshake.
    QSslCertificate const certificate(ReadCertificateFile(name + QStringLiteral("-cert.pem")));
    QSslKey const key(ReadCertificateFile(name + QStringLiteral("-key.pem")), QSsl::Rsa);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    if (name == u"trusted") {
        // This is a copy, so it counts for nothing until it is set back as the default. That
        // changes the whole process, and clients that took their configuration earlier do not get
        // the authority.
        QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
        if (!defaults.caCertificates().contains(certificate)) {
            defaults.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(defaults);
        }
    }
    return server;
}

// The request line and the header lines; false when the request line is
// not one.
bool ReadHead(QByteArray const& head, LoopbackResponder::Request& request) {
    // Splitting at the line feed leaves a carriage return on each line, which the trimming takes
    // off.
    QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> const start = lines.takeFirst().trimmed().split(' ');
    if (start.size() < 2) return false;
    request.method = start[0];
    for (QByteArray const& line : lines) {
        qsizetype const colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
        }
    }
    QByteArray const target = start[1];
    // "/a?b=c" gives the path "/a" and the raw query "b=c". The path keeps its percent escapes.
    qsizetype const mark = target.indexOf('?');
    request.path = QString::fromLatin1(mark < 0 ? target : target.left(mark));
    request.rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
    request.query.setQuery(QString::fromLatin1(request.rawQuery));
    return true;
}

}  // namespace

LoopbackResponder::LoopbackResponder(Certificate certificate, QHostAddress const& host)
    : secure(certificate != Certificate::None) {
    switch (certificate) {
        case Certificate::None:
            server = std::make_unique<QTcpServer>();
            break;
        case Certificate::Trusted:
            server = SecureServer(QStringLiteral("trusted"));
            break;
        case Certificate::Untrusted:
            server = SecureServer(QStringLiteral("untrusted"));
            break;
    }
    // Tests reach no other machine: any other address leaves it deaf.
    if (host.isLoopback()) server->listen(host);
    // One signal may stand for several waiting connections, so the loop takes them until none is
    // left. The read pace is looked at here, once for each connection.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // What one connection has brought so far, kept alive by the lambda that reads it, as a
            // request may come in several parts.
            auto const brought = std::make_shared<QByteArray>();
            if (readPace == 0) {
                connect(socket, &QTcpSocket::readyRead, this,
                        [this, socket, brought] { Take(socket, *brought, -1); });
                continue;
            }
            // Qt takes no more from the system than its buffer holds.
            socket->setReadBufferSize(readPace);
            // Paced reading goes by this timer alone and not by readyRead, which would take the
            // bytes as fast as they came.
            auto* const reader = new QTimer(socket);
            connect(reader, &QTimer::timeout, this, [this, socket, brought, reader] {
                if (Take(socket, *brought, readPace)) reader->stop();
            });
            reader->start(100);
        }
    });
}

void LoopbackResponder::SetReadPace(qsizetype bytesPerTenth) {
    // Must be called before the client connects: a connection already taken goes on being read in
    // its old way.
    readPace = bytesPerTenth;
    // A small window, which connections take from the listening socket, lets
    // little more through than is read.
    int const size = 4096;
    ::setsockopt(int(server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

QUrl LoopbackResponder::Address(QString const& path) const {
    // The port is the one the system chose in listen. The path follows it directly and so has to
    // begin with a slash.
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(server->serverAddress().toString())
                    .arg(server->serverPort())
                    .arg(path));
}

// Reads one request (head and a body of Content-Length bytes) once all of it
// has arrived, answers it and closes the connection.
bool LoopbackResponder::Take(QTcpSocket* socket, QByteArray& brought, qsizetype most) {
    brought += most < 0 ? socket->readAll() : socket->read(most);
    qsizetype const headEnd = brought.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    Request request;
    if (!ReadHead(brought.left(headEnd), request)) return false;
    // A missing or unreadable length counts as 0, a request without a body.
    qsizetype const length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line that ends the head: with the head ending at 100 and a length of 10,
    // 114 bytes must be there.
    if (brought.size() < headEnd + 4 + length) return false;
    request.body = brought.mid(headEnd + 4, length);
    brought.clear();
    Serve(socket, request);
    return true;
}

void LoopbackResponder::Serve(QTcpSocket* socket, Request const& request) {
    // Recorded before the handler runs, so a handler that counts the requests finds its own among
    // them.
    requests.append(request);
    Reply const reply = handler ? handler(request) : canned;
    if (reply.stall) {
        emit RequestReceived();
        return;
    }
    // Chunked wins over an announced length. Any announced length from 0 up is sent as it stands,
    // whether or not it fits the body.
    QByteArray const sizeHeader =
        reply.chunked ? "Transfer-Encoding: chunked"
                      : "Content-Length: " + QByteArray::number(reply.announcedLength >= 0
                                                                    ? reply.announcedLength
                                                                    : reply.body.size());
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + StatusText(reply.status) +
                  "\r\nContent-Type: " + reply.contentType + "\r\n" + sizeHeader + "\r\n");
    for (QByteArray const& header : reply.headers) socket->write(header + "\r\n");
    socket->write("Connection: close\r\n\r\n");
    QByteArray const answer = reply.chunked ? Chunked(reply.body) : reply.body;
    if (reply.trickle > 0) {
        Trickle(socket, answer, reply.trickle, reply.trickleEvery);
    } else {
        socket->write(answer);
        // Qt closes only after the bytes still waiting have been written.
        socket->disconnectFromHost();
    }
    emit RequestReceived();
}

QUrl RefusingAddress() {
    // The system picks a free port, and the server closes as it leaves this scope, after the URL
    // has been made.
    QTcpServer listening;
    listening.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(listening.serverPort()));
}

UnansweredPort::UnansweredPort() {
    // The zero port asks bind for any free one; getsockname then writes it into the same address,
    // which connect uses. The steps must keep that order. When one fails, port stays 0 and
    // IsValid() is false.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto* const raw = reinterpret_cast<sockaddr*>(&address);
    // A queue of no places holds one connection, which is never accepted.
    if (listener < 0 || filler < 0 || ::bind(listener, raw, size) != 0 ||
        ::listen(listener, 0) != 0 || ::getsockname(listener, raw, &size) != 0 ||
        ::connect(filler, raw, size) != 0) {
        return;
    }
    port = ntohs(address.sin_port);
}

UnansweredPort::~UnansweredPort() {
    if (filler >= 0) ::close(filler);
    if (listener >= 0) ::close(listener);
}

QUrl UnansweredPort::Address(QString const& path, bool secure) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port)
                    .arg(path));
}

// Qt takes a plain function as its message handler, so Record has no object and finds the capture
// through this pointer.
LogCapture* LogCapture::current = nullptr;

LogCapture::LogCapture() : previous(qInstallMessageHandler(&LogCapture::Record)), outer(current) {
    current = this;
}

LogCapture::~LogCapture() {
    current = outer;
    qInstallMessageHandler(previous);
}

void LogCapture::Record(QtMsgType type, QMessageLogContext const& context, QString const& message) {
    if (!current) return;
    current->messages << message;
    if (current->previous) current->previous(type, context, message);
}

bool LoopbackResponder::WaitForRequests(int n, int milliseconds) {
    // Counts the requests since the responder was built, not since this call: a second wait needs
    // a higher n.
    return WaitUntil([&] { return requests.size() >= n; }, milliseconds);
}

}  // namespace velmo::test
