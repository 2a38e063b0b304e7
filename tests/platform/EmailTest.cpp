/*
 * Checks how a file is handed to the mail program, using a shell script written to a temporary
 * folder in its place. The script saves its arguments to a record file, which the test reads back
 * and compares with the expected list. A second test names a program that does not exist and looks
 * for that name in the error text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Email.h"
#include "support/WaitUntil.h"

namespace {

// A stand-in for xdg-email that writes each argument it receives on a line.
class FakeMailer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        program = folder.filePath(QStringLiteral("fake-mailer"));
        record = folder.filePath(QStringLiteral("arguments"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments go to a .part file that is then renamed, so once the record exists it is
        // complete and the waiting test cannot read half of it.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                                    "\"%1.part\"\nmv \"%1.part\" \"%1\"\n")
                         .arg(record)
                         .toUtf8());
        // Closed before it is run, as Linux can refuse to execute a file still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The fake runs detached: wait until it has written its record.
    QStringList RecordedArguments() {
        EXPECT_TRUE(velmo::test::WaitUntil([this] { return QFile::exists(record); }));
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly)) return {};
        // One line is one argument, so an empty argument would vanish here and one holding a line
        // break would count as two.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QString program;
    QString record;
};

TEST_F(FakeMailer, PathAndBodyArriveVerbatimWithoutAShell) {
    // A shell given this name unquoted would run touch and leave files named pwned or x in the
    // current folder, which the checks at the end look for.
    QString const setting =
        folder.filePath(QStringLiteral("Warm'; touch pwned; $(touch x) \u00e9.f1s"));
    QString const body = QStringLiteral("The setting file '%1' has been attached.").arg(setting);
    EXPECT_EQ(platform::EmailFileAsAttachment(setting, body, program), QString());
    EXPECT_EQ(RecordedArguments(), QStringList({QStringLiteral("--utf8"), QStringLiteral("--body"),
                                                body, QStringLiteral("--attach"), setting}));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

TEST_F(FakeMailer, AMissingMailProgramIsReported) {
    QString const error = platform::EmailFileAsAttachment(
        QStringLiteral("/tmp/a.f1s"), QString(), folder.filePath(QStringLiteral("no-such-mailer")));
    EXPECT_TRUE(error.contains(QStringLiteral("no-such-mailer"))) << error.toStdString();
}

}  // namespace
