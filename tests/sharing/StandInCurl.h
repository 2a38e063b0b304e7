#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

namespace velmo::test {

// A program named curl, first on the path while this object lives, that
// records the arguments and the standard input of every run, holds each run
// for a moment so that runs overlap, counts the runs alive at each start, and
// answers as the service does, its HTTP status on a last line of its own. A
// run whose arguments mention the failing name exits with 22, saying why on
// its standard error; one that mentions the refused name answers with an
// error and exits with 0.
class StandInCurl {
public:
    struct Call {
        QStringList arguments;
        QByteArray input;
    };

    StandInCurl();
    ~StandInCurl();

    void FailFor(QString const& name) { SetVariable("STANDIN_FAIL", name); }
    void RefuseFor(QString const& name) { SetVariable("STANDIN_REFUSE", name); }
    // Runs that mention the name answer with that many bytes.
    void FloodFor(QString const& name, qint64 bytes) {
        SetVariable("STANDIN_FLOOD", name);
        SetVariable("STANDIN_FLOOD_BYTES", QString::number(bytes));
    }

    QList<Call> Calls() const;
    // The number of runs alive as each one started.
    QList<int> Overlaps() const;

private:
    static void SetVariable(char const* name, QString const& value);

    QTemporaryDir folder;
    QByteArray oldPath;
};

}  // namespace velmo::test
