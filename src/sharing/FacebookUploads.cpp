#include "sharing/FacebookUploads.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include "platform/ServiceReply.h"
#include "sharing/FacebookGraph.h"
#include "sharing/JsonReader.h"

namespace {

// Inside double quotes, for the program's own parsing of a field value on
// its command line, which keeps every other character, line breaks too.
QString Quoted(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

// A line of its configuration ends at a line break, which no value may hold.
QString QuotedForConfiguration(QString text) {
    return Quoted(text.remove(u'\r').remove(u'\n'));
}

QString Latin1UpToZero(QByteArray const& bytes) {
    return QString::fromLatin1(bytes.constData(), qstrnlen(bytes.constData(), bytes.size()));
}

// What the program wrote to its standard output: the service's answer, then
// the HTTP status on a line of its own (0 when it wrote none).
struct Answer {
    QByteArray body;
    int status = 0;
};

Answer ReadAnswer(QByteArray const& output) {
    qsizetype const lineStart = output.lastIndexOf('\n');
    QByteArray const line = output.mid(lineStart + 1);
    bool number = false;
    int const status = line.toInt(&number);
    if (lineStart < 0 || line.size() != 3 || !number) return {output, 0};
    return {output.left(lineStart), status};
}

bool IsPhotoAnswer(QByteArray const& output) {
    bool error = false;
    int pos = 0;
    QVariantMap const answer = json::ParseValue(ReplyText(output), pos, error).toMap();
    return !error && !answer.contains(QStringLiteral("error")) &&
           !answer.value(QStringLiteral("id")).toString().isEmpty();
}

}  // namespace

QStringList CurlArguments(QString const& path, QString const& description, bool withMessage,
                          QUrl const& address, std::chrono::seconds stallLimit, bool lineWatched) {
    // -q first: the user's ~/.curlrc could turn certificate checks off.
    QStringList arguments{QStringLiteral("-q"),
                          QStringLiteral("-s"),
                          QStringLiteral("-S"),
                          QStringLiteral("--config"),
                          QStringLiteral("-"),
                          QStringLiteral("-F"),
                          QStringLiteral("source=@") + Quoted(path)};
    if (withMessage)
        arguments << QStringLiteral("--form-string") << QStringLiteral("message=") + description;
    // The answer as it arrives, so that its bytes count as progress, and
    // then its HTTP status.
    arguments << QStringLiteral("--no-buffer") << QStringLiteral("--write-out")
              << QStringLiteral("\\n%{http_code}");
    if (!lineWatched) {
        // The program's own measure is what it hands to its socket, which
        // a send buffer takes at once: on a slow line it also ends an upload
        // that still moves. It serves only where the line cannot be watched.
        QString const seconds = QString::number(stallLimit.count());
        arguments << QStringLiteral("--connect-timeout") << seconds
                  << QStringLiteral("--speed-limit") << QString::number(kServiceLeastRate)
                  << QStringLiteral("--speed-time") << seconds;
    }
    arguments << QStringLiteral("--url") << address.toString(QUrl::FullyEncoded);
    return arguments;
}

QByteArray CurlConfiguration(QString const& token) {
    return "form-string = " +
           QuotedForConfiguration(QStringLiteral("access_token=") + token).toUtf8() + '\n';
}

QString TransferErrorText(QString const& fileName, int exitCode, QProcess::ExitStatus exitStatus,
                          QByteArray const& output, QByteArray const& errors,
                          std::chrono::seconds stallLimit) {
    if (exitStatus == QProcess::CrashExit) {
        return QStringLiteral("Failed to upload photo %1. The uploader crashed.\n").arg(fileName);
    }
    // The program's code for a transfer it gave up on a time limit.
    int constexpr kTimedOut = 28;
    if (exitCode == kTimedOut) {
        return QStringLiteral("Failed to upload photo %1. %2\n")
            .arg(fileName, StalledReplyText(stallLimit));
    }
    Answer const answer = ReadAnswer(output);
    // The program follows no redirection: the photo went nowhere.
    if (answer.status >= 300 && answer.status < 400) {
        return QStringLiteral("Failed to upload photo %1. %2\n")
            .arg(fileName, RedirectionText(answer.status));
    }
    bool const refused = answer.status >= 400;
    if (exitCode == 0 && !refused && IsPhotoAnswer(answer.body)) return QString();
    // The service's answer and status, then the program's own account of
    // what failed.
    QStringList details;
    for (QString const& part :
         {Latin1UpToZero(answer.body), refused ? HttpStatusText(answer.status) : QString(),
          Latin1UpToZero(errors).trimmed()}) {
        if (!part.isEmpty()) details << part;
    }
    return QStringLiteral("Failed to upload photo %1.\n%2\n")
        .arg(fileName, u'\n' + details.join(u'\n'));
}

FacebookUploads::FacebookUploads(QObject* parent) : QObject(parent) {}

FacebookUploads::~FacebookUploads() {
    Stop();
}

void FacebookUploads::SetTarget(QUrl const& address, QString const& token, bool withMessage) {
    this->address = address;
    this->token = token;
    this->withMessage = withMessage;
}

void FacebookUploads::SetHeld(bool held) {
    this->held = held;
    Pump();
}

void FacebookUploads::Enqueue(QString const& path, QString const& description) {
    queue.append({path, description});
    Pump();
}

void FacebookUploads::Pump() {
    while (!held && !queue.isEmpty() && running.size() < kMaxRunning) {
        Transfer const transfer = queue.takeFirst();
        auto* const process = new QProcess(this);
        running.insert(process, transfer.path);
        connect(process, &QProcess::finished, this,
                [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
                    Finished(process, exitCode, exitStatus);
                });
        connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
            // The service's answer is a few lines: a flood is not read.
            if (process->bytesAvailable() <= kMaximumReplyBytes) return;
            process->kill();
            Ended(process,
                  QStringLiteral("Failed to upload photo %1. %2\n")
                      .arg(QFileInfo(running.value(process)).fileName(), TooLargeReplyText()));
        });
        connect(process, &QProcess::errorOccurred, this,
                [this, process](QProcess::ProcessError error) {
                    if (error != QProcess::FailedToStart) return;
                    Ended(process, QStringLiteral("Failed to upload photo %1. The transfer program "
                                                  "\"curl\" could not be started.\n")
                                       .arg(QFileInfo(running.value(process)).fileName()));
                });
        bool const lineWatched = platform::CanCountTcpTraffic();
        process->start(QStringLiteral("curl"),
                       CurlArguments(transfer.path, transfer.description, withMessage, address,
                                     stallLimit, lineWatched));
        if (running.contains(process)) {
            process->write(CurlConfiguration(token));
            process->closeWriteChannel();
            if (lineWatched) WatchLine(process);
        }
    }
}

void FacebookUploads::WatchLine(QProcess* process) {
    auto* const watch = new StallWatch(
        stallLimit,
        platform::TcpTraffic(process->processId(), 0, platform::TcpTraffic::Start::kFromOpen),
        [this, process] {
            QString const fileName = QFileInfo(running.value(process)).fileName();
            process->kill();
            Ended(process, QStringLiteral("Failed to upload photo %1. %2\n")
                               .arg(fileName, StalledReplyText(stallLimit)));
        },
        process);
    // The answer is read only at the end: what waits unread has arrived.
    connect(process, &QProcess::readyReadStandardOutput, watch,
            [watch, process] { watch->Counted(StallWatch::kReceived, process->bytesAvailable()); });
    connect(process, &QProcess::finished, watch, &StallWatch::Stop);
}

void FacebookUploads::Finished(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus) {
    QString const fileName = QFileInfo(running.value(process)).fileName();
    Ended(process,
          TransferErrorText(fileName, exitCode, exitStatus, process->readAllStandardOutput(),
                            process->readAllStandardError(), stallLimit));
}

void FacebookUploads::Ended(QProcess* process, QString const& errorText) {
    if (!running.contains(process)) return;
    QString const path = running.take(process);
    process->disconnect(this);
    process->deleteLater();
    QFile::remove(path);
    emit TransferEnded(path, errorText);
    Pump();
}

void FacebookUploads::Stop() {
    for (Transfer const& transfer : std::as_const(queue)) QFile::remove(transfer.path);
    queue.clear();
    auto const processes = running.keys();
    for (QProcess* const process : processes) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(3000);
        QFile::remove(running.take(process));
        delete process;
    }
}
