// What a caller hears of the reads a reader made elsewhere makes of one
// file: every piece of that file read on its own thread while it lives, and
// nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <utility>
#include <vector>

#include "platform/RegularFile.h"

namespace {

using platform::ReadsHeard;
using platform::RegularFile;

struct Piece {
    qint64 offset;
    QByteArray bytes;
    bool operator==(Piece const&) const = default;
};

class ReadsHeardTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString Write(QString const& name, QByteArray const& bytes) {
        QString const path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A hearer of the file at path, noting what it hears in `heard`.
    static ReadsHeard HearerOf(QString const& path, std::vector<Piece>& heard) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return ReadsHeard(quint64(status.st_dev), quint64(status.st_ino),
                          [&heard](qint64 offset, char const* data, qint64 count) {
                              heard.push_back({offset, QByteArray(data, count)});
                          });
    }
    static QByteArray ReadAt(RegularFile const& file, qint64 offset, qint64 count) {
        QByteArray bytes(count, '\0');
        bytes.truncate(std::max<qint64>(file.ReadAt(offset, bytes.data(), count), 0));
        return bytes;
    }

    QTemporaryDir folder;
};

// Its file's pieces as they are read, through a file opened before it or
// while it lives; not another file's, not another thread's, not past the end
// nor after it ends. One made meanwhile hears in its place until it ends.
TEST_F(ReadsHeardTest, HearsItsFileOnItsThreadWhileItLives) {
    QString const path = Write("heard.bin", "0123456789abcdef");
    QString const other = Write("other.bin", "ABCDEFGHIJKLMNOP");
    RegularFile const before(path);
    std::vector<Piece> heard;
    {
        ReadsHeard const hearer = HearerOf(path, heard);
        RegularFile const file(path);
        RegularFile const elsewhere(other);
        EXPECT_EQ(ReadAt(file, 2, 4), "2345");
        EXPECT_EQ(ReadAt(before, 10, 100), "abcdef");
        EXPECT_EQ(ReadAt(file, 16, 4), "");
        EXPECT_EQ(ReadAt(elsewhere, 0, 4), "ABCD");
        std::thread([&] { EXPECT_EQ(ReadAt(file, 0, 2), "01"); }).join();
        std::vector<Piece> inner;
        {
            ReadsHeard const standIn = HearerOf(path, inner);
            EXPECT_EQ(ReadAt(file, 6, 2), "67");
        }
        EXPECT_EQ(inner, (std::vector<Piece>{{6, "67"}}));
        EXPECT_EQ(ReadAt(file, 8, 1), "8");
    }
    EXPECT_EQ(ReadAt(before, 0, 1), "0");
    EXPECT_EQ(heard, (std::vector<Piece>{{2, "2345"}, {10, "abcdef"}, {8, "8"}}));
}

}  // namespace

// A piece of a file read as a file of its own reads within the piece alone,
// and is heard where its bytes lie in the whole file; a piece past the
// whole's end holds no bytes beyond it.
TEST_F(ReadsHeardTest, APieceOfAFileIsHeardWhereItLiesInTheWhole) {
    QString const path = Write("heard.bin", "0123456789abcdef");
    RegularFile const whole(path);
    RegularFile const piece(whole, 4, 6);
    ASSERT_TRUE(piece.IsOpen());
    EXPECT_EQ(piece.Size(), 6);
    std::vector<Piece> heard;
    {
        ReadsHeard const hearer = HearerOf(path, heard);
        EXPECT_EQ(ReadAt(piece, 0, 4), "4567");
        EXPECT_EQ(ReadAt(piece, 3, 10), "789");
        RegularFile const within(piece, 2, 100);
        EXPECT_EQ(within.Size(), 4);
        EXPECT_EQ(ReadAt(within, 1, 10), "789");
    }
    EXPECT_EQ(heard, (std::vector<Piece>{{4, "4567"}, {7, "789"}, {7, "789"}}));
    EXPECT_EQ(RegularFile(whole, 12, 10).Size(), 4);
    EXPECT_EQ(RegularFile(whole, 30, 10).Size(), 0);
    EXPECT_EQ(ReadAt(RegularFile(whole, 30, 10), 0, 4), "");
}
