#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/DisplayProfile.h"
#include "support/NamedPipe.h"

namespace {

using velmo::test::NamedPipe;

// The variable set for the test's life, and no X server to fall back on.
class ProfileVariable {
public:
    explicit ProfileVariable(QString const& path) : display(qgetenv("DISPLAY")) {
        qunsetenv("DISPLAY");
        qputenv(platform::kDisplayProfileVariable, QFile::encodeName(path));
    }
    ~ProfileVariable() {
        qunsetenv(platform::kDisplayProfileVariable);
        if (!display.isEmpty()) qputenv("DISPLAY", display);
    }

private:
    QByteArray display;
};

// The file the variable names is read only when it is a regular file of a
// profile's size: a named pipe must not hold the program, nor a folder or a
// huge file be taken for a profile.
TEST(DisplayProfileTest, OnlyARegularFileOfAProfilesSizeIsRead) {
    QTemporaryDir folder;
    NamedPipe pipe;
    ASSERT_TRUE(pipe.IsValid());
    QString const profile = QDir(folder.path()).filePath("display.icc");
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pretend ICC bytes");
    file.close();
    QString const huge = QDir(folder.path()).filePath("huge.icc");
    QFile large(huge);
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(17 * 1024 * 1024));
    large.close();
    struct Case {
        QString path;
        QByteArray read;
    } const cases[] = {
        {profile, "pretend ICC bytes"},
        {pipe.Path(), {}},
        {folder.path(), {}},
        {huge, {}},
        {QDir(folder.path()).filePath("absent.icc"), {}},
    };
    for (Case const& c : cases) {
        ProfileVariable const variable(c.path);
        QByteArray read("untouched");
        EXPECT_TRUE(pipe.ReturnsUnaided([&] { read = platform::DisplayColorProfile(); }, 20000))
            << c.path.toStdString();
        EXPECT_EQ(read, c.read) << c.path.toStdString();
    }
}

}  // namespace
