/*
 * Puts a shell script named curl in a temporary folder at the front of PATH and reads back what
 * its runs recorded. The script and the class share only that folder and the STANDIN_ environment
 * variables, so programs must be started after construction to be caught.
 */
#include "StandInCurl.h"

#include <QFile>

namespace velmo::test {

namespace {

// Arguments are stored with a NUL after each one, so blanks and line breaks in them survive. A run
// marks itself as running before it counts, so the count includes itself. The ${all#*name} test
// cuts the text up to the name, and a difference means the name occurs; an empty variable is
// skipped by -n.
char const* const kScript = R"(#!/bin/sh
record="$STANDIN_RECORD"
call=$(mktemp "$record/calls/call.XXXXXX")
for argument in "$@"; do printf '%s\0' "$argument"; done > "$call.args"
cat > "$call.input"
touch "$record/running/$$"
ls "$record/running" | wc -l >> "$record/overlaps"
sleep 0.2
rm -f "$record/running/$$"
all="$*"
if [ -n "$STANDIN_FAIL" ] && [ "${all#*$STANDIN_FAIL}" != "$all" ]; then
  printf 'Server said no\n500'
  printf 'curl: (22) The requested URL returned error: 500\n' >&2
  exit 22
fi
if [ -n "$STANDIN_FLOOD" ] && [ "${all#*$STANDIN_FLOOD}" != "$all" ]; then
  head -c "$STANDIN_FLOOD_BYTES" /dev/zero | tr '\0' x
  exit 0
fi
if [ -n "$STANDIN_REFUSE" ] && [ "${all#*$STANDIN_REFUSE}" != "$all" ]; then
  printf '{"error":{"message":"Invalid OAuth access token."}}\n200'
  exit 0
fi
printf '{"id":"1001","post_id":"2002"}\n200'
)";

}  // namespace

StandInCurl::StandInCurl() : oldPath(qgetenv("PATH")) {
    QDir const root(folder.path());
    root.mkpath(QStringLiteral("bin"));
    root.mkpath(QStringLiteral("record/calls"));
    root.mkpath(QStringLiteral("record/running"));
    QFile script(root.filePath(QStringLiteral("bin/curl")));
    script.open(QIODevice::WriteOnly);
    script.write(kScript);
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", root.filePath(QStringLiteral("bin")).toLocal8Bit() + ':' + oldPath);
    qputenv("STANDIN_RECORD", root.filePath(QStringLiteral("record")).toLocal8Bit());
    // Empty values switch the special answers off, whatever the environment held before.
    SetVariable("STANDIN_FAIL", QString());
    SetVariable("STANDIN_REFUSE", QString());
    SetVariable("STANDIN_FLOOD", QString());
}

StandInCurl::~StandInCurl() {
    qputenv("PATH", oldPath);
    qunsetenv("STANDIN_RECORD");
}

void StandInCurl::SetVariable(char const* name, QString const& value) {
    qputenv(name, value.toLocal8Bit());
}

// Calls come in the order of their random file names, not in the order they were started.
QList<StandInCurl::Call> StandInCurl::Calls() const {
    QList<Call> calls;
    QDir const record(QDir(folder.path()).filePath(QStringLiteral("record/calls")));
    for (QString const& name : record.entryList({QStringLiteral("*.args")}, QDir::Files)) {
        QFile arguments(record.filePath(name));
        QFile input(record.filePath(
            QString(name).replace(QStringLiteral(".args"), QStringLiteral(".input"))));
        arguments.open(QIODevice::ReadOnly);
        input.open(QIODevice::ReadOnly);
        Call call;
        QByteArray all = arguments.readAll();
        // Without dropping the final NUL, split would add an empty argument that was never passed.
        if (all.endsWith('\0')) all.chop(1);
        // Tells a run with one empty argument, whose file holds a single NUL, from a run with
        // none, whose file is empty.
        if (!all.isEmpty() || arguments.size() > 0) {
            for (QByteArray const& argument : all.split('\0'))
                call.arguments << QString::fromLocal8Bit(argument);
        }
        call.input = input.readAll();
        calls.append(call);
    }
    return calls;
}

QList<int> StandInCurl::Overlaps() const {
    QFile file(QDir(folder.path()).filePath(QStringLiteral("record/overlaps")));
    QList<int> overlaps;
    // No file exists until a first run has started, which reads as an empty list.
    if (!file.open(QIODevice::ReadOnly)) return overlaps;
    for (QByteArray const& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) overlaps << line.trimmed().toInt();
    return overlaps;
}

}  // namespace velmo::test
