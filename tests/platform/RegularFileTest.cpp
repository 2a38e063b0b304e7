/*
 * Checks that only regular files are opened and read, and that pipes, devices, folders, sockets
 * and missing paths are classified without holding up the caller. The first test builds one file
 * of each kind and runs a table of expected results over them, with the reads made through the
 * pipe helper so that a blocked open shows as a failure. The second changes the path after opening
 * and checks that the reader still gives the original content.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "platform/RegularFile.h"
#include "support/NamedPipe.h"

namespace {

using platform::FileKind;
using platform::RegularFile;
using velmo::test::NamedPipe;

// WriteOnly replaces what the file held and Append adds to it. A failed assertion here ends only
// this function, not the calling test.
void Write(QString const& path, QByteArray const& bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A socket file: neither a regular file, a folder, a pipe nor a device.
bool MakeSocketFile(QString const& path, int& socket) {
    // Handed out before anything can fail, so the caller must close it even when the result is
    // false.
    socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QByteArray const name = QFile::encodeName(path);
    // The name must be shorter than sun_path, so that a zero byte from the cleared address still
    // ends it.
    if (socket < 0 || name.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    // Binding is what creates the socket file at the path.
    return ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

class RegularFileTest : public testing::Test {
protected:
    QString Path(QString const& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
    NamedPipe pipe;
};

TEST_F(RegularFileTest, OnlyARegularFileIsOpenedAndNothingElseMakesItWait) {
    ASSERT_TRUE(pipe.IsValid());
    Write(Path("photo.jpg"), "bytes", QIODevice::WriteOnly);
    Write(Path("empty.f1s"), "", QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(Path("photo.jpg"), Path("photo-link.jpg")));
    ASSERT_TRUE(QFile::link(pipe.Path(), Path("pipe-link.f1s")));
    // Reading this device to its end would never finish, so it has to be turned away by kind.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.f1c")));
    ASSERT_TRUE(QFile::link(Path("absent"), Path("dangling.f1s")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.f1s"));
    int socket = -1;
    // If binding fails there is no file at this path, and the table then expects it to be
    // unreachable.
    bool const haveSocket = MakeSocketFile(Path("socket.f1s"), socket);
    struct Case {
        QString path;
        FileKind kind;
        QByteArray bytes;
    } const cases[] = {
        {Path("photo.jpg"), FileKind::kRegular, "bytes"},
        {Path("photo-link.jpg"), FileKind::kRegular, "bytes"},
        {Path("empty.f1s"), FileKind::kRegular, ""},
        {pipe.Path(), FileKind::kNamedPipe, {}},
        {Path("pipe-link.f1s"), FileKind::kNamedPipe, {}},
        {Path("zero.f1c"), FileKind::kDevice, {}},
        {Path("folder.f1s"), FileKind::kFolder, {}},
        {Path("socket.f1s"), haveSocket ? FileKind::kOther : FileKind::kUnreachable, {}},
        {Path("absent"), FileKind::kUnreachable, {}},
        {Path("dangling.f1s"), FileKind::kUnreachable, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(platform::KindOfFile(c.path), c.kind);
        bool const regular = c.kind == FileKind::kRegular;
        EXPECT_TRUE(pipe.ReturnsUnaided([&] {
            RegularFile const file(c.path);
            EXPECT_EQ(file.IsOpen(), regular);
            EXPECT_EQ(file.Kind(), c.kind);
            QByteArray bytes("untouched");
            EXPECT_EQ(file.ReadAll(bytes), regular);
            // The preset text shows that a refused read leaves the caller's buffer as it was.
            EXPECT_EQ(bytes, regular ? c.bytes : QByteArray("untouched"));
            EXPECT_EQ(file.Size(), c.bytes.size());
        }));
    }
    if (socket >= 0) ::close(socket);
}

// The file read is the one opened and as large as it was then: neither what
// is written on afterwards nor a pipe put in its place reaches the reader.
TEST_F(RegularFileTest, ReadsTheFileAsItWasWhenOpened) {
    ASSERT_TRUE(pipe.IsValid());
    QString const path = Path("setting.f1s");
    Write(path, "first", QIODevice::WriteOnly);
    RegularFile const file(path);
    ASSERT_TRUE(file.IsOpen());
    // The file now holds 14 bytes, yet the reader must still report and return the 5 it had at
    // opening.
    Write(path, " and more", QIODevice::Append);
    // Removing the name does not remove the opened file, which lives on until its last descriptor
    // is closed.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(pipe.Path(), path));
    QByteArray bytes;
    EXPECT_TRUE(pipe.ReturnsUnaided([&] { EXPECT_TRUE(file.ReadAll(bytes)); }));
    EXPECT_EQ(bytes, "first");
    EXPECT_EQ(file.Size(), 5);
}

}  // namespace
