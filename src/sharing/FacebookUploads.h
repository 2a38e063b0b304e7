#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>

#include "platform/ServiceReply.h"

// The transfers of one upload run: each rendered file is posted by one run of
// the outside transfer program "curl", found on the path, at most four at a
// time. The token reaches the program through a configuration it reads from
// its standard input, never through its command line, which other users of
// the machine can read; text fields go as plain form strings, so a
// description cannot make the program read a file. A transfer that moves
// less than the least rate for the stall limit is given up; a slow one that
// moves goes on. What moved is what the program's connection carried, as the
// kernel counts it (the program's own count is what its send buffer took);
// where the kernel cannot tell, the program's own limits serve.
class FacebookUploads : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxRunning = 4;

    explicit FacebookUploads(QObject* parent = nullptr);
    ~FacebookUploads() override;

    // The album's address and the token of the run; withMessage sends each
    // photo's description.
    void SetTarget(QUrl const& address, QString const& token, bool withMessage);
    // How long a later transfer may go without progress before it fails.
    void SetStallLimit(std::chrono::seconds limit) { stallLimit = limit; }
    // While held (the album is being created) nothing starts.
    void SetHeld(bool held);
    void Enqueue(QString const& path, QString const& description);
    // Starts queued transfers up to the limit.
    void Pump();
    // Stops every transfer, empties the queue and deletes the files of both.
    void Stop();

    int Running() const { return static_cast<int>(running.size()); }
    int Queued() const { return static_cast<int>(queue.size()); }

signals:
    // One per file, whatever the outcome; errorText is empty after a
    // success, otherwise the lines that report the failure (an answer larger
    // than kMaximumReplyBytes is one). The file is gone.
    void TransferEnded(QString const& path, QString const& errorText);

private:
    struct Transfer {
        QString path;
        QString description;
    };
    void Ended(QProcess* process, QString const& errorText);
    // Gives the transfer up once its connection moves less than the least
    // rate for the stall limit.
    void WatchLine(QProcess* process);
    void Finished(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus);

    QUrl address;
    QString token;
    bool withMessage = false;
    bool held = false;
    std::chrono::seconds stallLimit = kServiceStallLimit;
    QList<Transfer> queue;
    QMap<QProcess*, QString> running;
};

// The transfer program's arguments: the file, the description (when sent),
// the HTTP status written after the answer, the program's own limits of a
// transfer without progress unless the line is watched, and the address.
// The path is quoted whole, so no character of it (a line break neither) is
// read as a field attribute or lost.
QStringList CurlArguments(QString const& path, QString const& description, bool withMessage,
                          QUrl const& address, std::chrono::seconds stallLimit, bool lineWatched);
// The configuration the program reads from its standard input: the token.
QByteArray CurlConfiguration(QString const& token);
// What went wrong, as the lines of the run's report: the service's answer,
// its HTTP status when that was a refusal, and what the program wrote to its
// standard error; empty for a success. output is what the program wrote to
// its standard output: the answer, then a line with the status. The service
// can report an error in its answer while the program exits with 0: only an
// answer naming the new photo counts as a success. A redirection, which is
// not followed, is named with its status; a transfer the program gave up for
// making no progress for stallLimit says so.
QString TransferErrorText(QString const& fileName, int exitCode, QProcess::ExitStatus exitStatus,
                          QByteArray const& output, QByteArray const& errors,
                          std::chrono::seconds stallLimit);
