#include "support/LoopbackResponder.h"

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
    QByteArray chunks;
    for (qsizetype start = 0; start < body.size(); start += 1 << 16) {
        QByteArray const chunk = body.mid(start, 1 << 16);
        chunks += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return chunks + "0\r\n\r\n";
}

QByteArray StatusText(int status) {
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

// Sends bytes a piece every tenth of a second, then closes; a client that
// hangs up ends it early.
void Trickle(QTcpSocket* socket, QByteArray const& bytes, qsizetype piece) {
    auto* const timer = new QTimer(socket);
    auto const sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, piece, sent] {
        if (*sent >= bytes.size() || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(bytes.mid(*sent, piece));
        *sent += piece;
    });
    timer->start(100);
}

QByteArray ReadCertificateFile(QString const& name) {
    QFile file(QStringLiteral(VELMO_TEST_CERTIFICATE_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A server speaking TLS with the named certificate. The trusted certificate
// joins the default configuration's authorities once, so clients built with
// the default configuration verify it like any other.
std::unique_ptr<QTcpServer> SecureServer(QString const& name) {
    QSslCertificate const certificate(ReadCertificateFile(name + QStringLiteral("-cert.pem")));
    QSslKey const key(ReadCertificateFile(name + QStringLiteral("-key.pem")), QSsl::Rsa);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    if (name == u"trusted") {
        QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
        if (!defaults.caCertificates().contains(certificate)) {
            defaults.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(defaults);
        }
    }
    return server;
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
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackResponder::Address(QString const& path) const {
    return QUrl(QStringLiteral("%1://%2:%3%4")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(server->serverAddress().toString())
                    .arg(server->serverPort())
                    .arg(path));
}

// Reads one request (head and a body of Content-Length bytes) once all of it
// has arrived, answers it and closes the connection.
void LoopbackResponder::Serve(QTcpSocket* socket) {
    QByteArray const data = socket->peek(socket->bytesAvailable());
    qsizetype const headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    QList<QByteArray> lines = data.left(headEnd).split('\n');
    Request request;
    QList<QByteArray> const start = lines.takeFirst().trimmed().split(' ');
    if (start.size() < 2) return;
    request.method = start[0];
    for (QByteArray const& line : lines) {
        qsizetype const colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
        }
    }
    qsizetype const length = request.headers.value("content-length", "0").toLongLong();
    if (data.size() < headEnd + 4 + length) return;
    socket->read(headEnd + 4 + length);
    request.body = data.mid(headEnd + 4, length);
    QByteArray const target = start[1];
    qsizetype const mark = target.indexOf('?');
    request.path = QString::fromLatin1(mark < 0 ? target : target.left(mark));
    request.rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
    request.query.setQuery(QString::fromLatin1(request.rawQuery));
    requests.append(request);

    Reply const reply = handler ? handler(request) : canned;
    if (reply.stall) {
        emit RequestReceived();
        return;
    }
    QByteArray const sizeHeader =
        reply.chunked ? "Transfer-Encoding: chunked"
                      : "Content-Length: " + QByteArray::number(reply.announcedLength >= 0
                                                                    ? reply.announcedLength
                                                                    : reply.body.size());
    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + StatusText(reply.status) +
                  "\r\nContent-Type: " + reply.contentType + "\r\n" + sizeHeader + "\r\n");
    for (QByteArray const& header : reply.headers) socket->write(header + "\r\n");
    socket->write("Connection: close\r\n\r\n");
    QByteArray const body = reply.chunked ? Chunked(reply.body) : reply.body;
    if (reply.trickle > 0) {
        Trickle(socket, body, reply.trickle);
    } else {
        socket->write(body);
        socket->disconnectFromHost();
    }
    emit RequestReceived();
}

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
    return WaitUntil([&] { return requests.size() >= n; }, milliseconds);
}

}  // namespace velmo::test
