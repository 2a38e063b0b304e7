// A walk over a file through a ForwardReader: the bytes it asks for, read a
// piece at a time, each byte it passes read once, in order, so that whoever
// hears the file's reads (a racy layer read summing them) hears the file as
// it lies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"

namespace {

using platform::ForwardReader;
using platform::ReadsHeard;
using platform::RegularFile;

constexpr qint64 kFileBytes = 20 * ForwardReader::kPieceBytes + 123;

struct Heard {
    qint64 offset;
    qint64 count;
};

class ForwardReaderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (qint64 i = 0; i < kFileBytes; ++i) bytes.append(char(i * 7 % 251));
        path = folder.filePath("walked.bin");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    // What `walk` reads of the file, as heard.
    template <class Walk>
    std::vector<Heard> HeardOf(Walk const& walk) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        std::vector<Heard> heard;
        RegularFile const file(path);
        ReadsHeard const hearer(quint64(status.st_dev), quint64(status.st_ino),
                                [&](qint64 offset, char const*, qint64 count) {
                                    heard.push_back({offset, count});
                                });
        ForwardReader reader(file);
        walk(reader);
        return heard;
    }

    // The bytes heard lie one after the other from the start, none twice.
    static qint64 HeardInOrder(std::vector<Heard> const& heard) {
        qint64 at = 0;
        for (Heard const& piece : heard) {
            EXPECT_EQ(piece.offset, at);
            at = piece.offset + piece.count;
        }
        return at;
    }

    QTemporaryDir folder;
    QString path;
    QByteArray bytes;
};

// Steps of a few bytes that ask for more than they step, across every
// piece's end, and steps a little beyond the piece held.
TEST_F(ForwardReaderTest, AWalkForwardReadsEachByteOnce) {
    std::vector<Heard> const small = HeardOf([&](ForwardReader& reader) {
        for (qint64 at = 0; at < kFileBytes; at += 3) {
            auto const held = reader.At(at, 8);
            ASSERT_FALSE(held.empty());
            ASSERT_EQ(held.front(), static_cast<unsigned char>(bytes[at]));
            ASSERT_GE(qint64(held.size()), std::min<qint64>(8, kFileBytes - at));
        }
    });
    EXPECT_EQ(HeardInOrder(small), kFileBytes);
    EXPECT_LE(qint64(small.size()), kFileBytes / ForwardReader::kPieceBytes + 1);

    std::vector<Heard> const strides = HeardOf([&](ForwardReader& reader) {
        for (qint64 at = 0; at < kFileBytes; at += ForwardReader::kPieceBytes / 3 + 5) {
            ASSERT_EQ(reader.Byte(at), static_cast<unsigned char>(bytes[at]));
        }
        ASSERT_EQ(reader.Byte(kFileBytes - 1), static_cast<unsigned char>(bytes.back()));
    });
    EXPECT_EQ(HeardInOrder(strides), kFileBytes);
}

// A copy across pieces is the file's bytes, read once; a step past a piece
// or more is not read at all.
TEST_F(ForwardReaderTest, CopiesAndSkips) {
    QByteArray copied(kFileBytes, '\0');
    std::vector<Heard> const copy = HeardOf([&](ForwardReader& reader) {
        for (qint64 at = 0; at < kFileBytes;) {
            qint64 const count = std::min<qint64>(1000, kFileBytes - at);
            ASSERT_EQ(reader.Read(at, copied.data() + at, count), count);
            at += count;
        }
        char last[100] = {};
        EXPECT_EQ(reader.Read(kFileBytes - 10, last, 100), 10);
        EXPECT_EQ(QByteArray(last, 10), bytes.right(10));
    });
    EXPECT_EQ(copied, bytes);
    EXPECT_EQ(HeardInOrder(copy), kFileBytes);

    std::vector<Heard> const skipping = HeardOf([&](ForwardReader& reader) {
        for (qint64 at = 0; at < kFileBytes; at += 4 * ForwardReader::kPieceBytes) {
            ASSERT_EQ(reader.Byte(at), static_cast<unsigned char>(bytes[at]));
        }
        EXPECT_EQ(reader.Byte(kFileBytes), std::nullopt);
    });
    qint64 read = 0;
    for (Heard const& piece : skipping) read += piece.count;
    EXPECT_LE(read, kFileBytes / 4 + ForwardReader::kPieceBytes);
}

}  // namespace
