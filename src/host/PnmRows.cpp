#include "host/PnmRows.h"

#include <QtGlobal>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"

namespace {

// Whitespace and digits as Qt's reader tells them, in the C locale.
bool IsSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// A file's bytes from an offset on, one at a time, forward.
class PnmText {
public:
    PnmText(platform::ForwardReader& bytes, qint64 at) : bytes(bytes), pieceAt(at) {}

    qint64 Offset() const { return pieceAt + (next - piece); }

    bool Get(unsigned char& c) {
        if (next == end && !Refill()) return false;
        c = *next++;
        return true;
    }

    // A number as Qt's reader reads one: whitespace and comments (from '#'
    // to the end of the line) skipped, its digits, and the one byte that
    // ends it (a comment where that is '#'); a number past the largest int
    // stays the largest. -1 where no digit comes before another byte or the
    // end of the file.
    int Number() {
        unsigned char c = 0;
        for (;;) {
            if (!Get(c)) return -1;
            if (IsDigit(c)) break;
            if (c == '#') {
                SkipLine();
            } else if (!IsSpace(c)) {
                return -1;
            }
        }
        int value = c - '0';
        while (Get(c)) {
            if (!IsDigit(c)) {
                if (c == '#') SkipLine();
                break;
            }
            int const digit = c - '0';
            // Below this, ten times more and a digit is an int.
            constexpr int kSafe = INT_MAX / 10 - 1;
            value = value < kSafe || value <= (INT_MAX - digit) / 10 ? value * 10 + digit : INT_MAX;
        }
        return value;
    }

private:
    // A piece from the offset on; false at the end of the file.
    bool Refill() {
        qint64 const at = Offset();
        std::span<unsigned char const> const held = bytes.At(at);
        if (held.empty()) return false;
        pieceAt = at;
        piece = next = held.data();
        end = next + held.size();
        return true;
    }

    // Past the next end of line, or to the end of the file.
    void SkipLine() {
        while (next != end || Refill()) {
            auto const* const found =
                static_cast<unsigned char const*>(std::memchr(next, '\n', std::size_t(end - next)));
            next = found ? found + 1 : end;
            if (found) return;
        }
    }

    platform::ForwardReader& bytes;
    // The file's offset of the piece held, and where it lies.
    qint64 pieceAt;
    unsigned char const* piece = nullptr;
    unsigned char const* next = nullptr;
    unsigned char const* end = nullptr;
};

// The header as Qt reads it: 'P', the kind, one whitespace byte, then the
// width, height and maxval.
struct PnmHeaderValues {
    char kind = 0;
    int width = 0;
    int height = 0;
    int maxval = 0;
    // Where the samples start.
    qint64 start = 0;

    bool Raw() const { return kind == '5' || kind == '6'; }
    bool Gray() const { return kind == '2' || kind == '5'; }
    int Channels() const { return Gray() ? 1 : 3; }
    // Raw samples of more than 8 bits take two bytes, the first the high.
    int SampleBytes() const { return maxval > 255 ? 2 : 1; }
    qint64 RowBytes() const { return qint64{width} * Channels() * SampleBytes(); }
};

// Qt takes no side longer than this.
constexpr int kSideAtMost = 32767;

std::optional<PnmHeaderValues> ReadPnmHeader(platform::ForwardReader& bytes) {
    char head[3] = {};
    if (bytes.Read(0, head, sizeof head) != qint64(sizeof head)) return std::nullopt;
    PnmHeaderValues header{.kind = head[1]};
    if (head[0] != 'P' || !IsSpace(static_cast<unsigned char>(head[2])) ||
        (!header.Raw() && header.kind != '2' && header.kind != '3')) {
        return std::nullopt;
    }
    PnmText text(bytes, sizeof head);
    header.width = text.Number();
    header.height = text.Number();
    header.maxval = text.Number();
    header.start = text.Offset();
    if (header.width <= 0 || header.width > kSideAtMost || header.height <= 0 ||
        header.height > kSideAtMost || header.maxval <= 0 || header.maxval > 0xffff) {
        return std::nullopt;
    }
    return header;
}

// 16 bits to 8 as Qt's 64-bit colours round them.
unsigned char EightOfSixteen(std::uint32_t sample) {
    std::uint32_t const half = sample + 128;
    return static_cast<unsigned char>((half - (half >> 8)) >> 8);
}

// The 8-bit sample Qt gives each value a sample may hold (its low 16 bits,
// where a text sample is larger): a gray one scaled to 255 by the maxval,
// a colour one to 65535 and cut to 16 bits, then rounded to 8; a colour one
// of a maxval of 255 is taken as it is, cut to 8 bits.
std::vector<unsigned char> EightBitSamples(PnmHeaderValues const& header) {
    std::vector<unsigned char> samples(std::size_t{1} << 16);
    auto const maxval = std::uint32_t(header.maxval);
    for (std::uint32_t value = 0; value < samples.size(); ++value) {
        if (header.Gray()) {
            samples[value] = static_cast<unsigned char>(value * 255u / maxval);
        } else if (maxval == 255) {
            samples[value] = static_cast<unsigned char>(value);
        } else {
            samples[value] = EightOfSixteen((value * 65535u / maxval) & 0xffffu);
        }
    }
    return samples;
}

// A raw row's samples, each of Bytes bytes, into 8 bits.
template <int Bytes>
void FromRaw(unsigned char const* in, std::size_t count, unsigned char const* samples,
             unsigned char* out) {
    for (std::size_t i = 0; i < count; ++i, in += Bytes) {
        std::uint32_t const value = Bytes == 1 ? in[0] : std::uint32_t(in[0]) << 8 | in[1];
        out[i] = samples[value];
    }
}

}  // namespace

std::optional<PnmShape> PnmFileShape(platform::RegularFile const& file) {
    platform::ForwardReader bytes(file);
    std::optional<PnmHeaderValues> const header = ReadPnmHeader(bytes);
    if (!header) return std::nullopt;
    return PnmShape{header->width, header->height, header->Gray()};
}

struct PnmRowStream::State {
    State(platform::RegularFile const& file, PnmHeaderValues const& header)
        : bytes(file),
          header(header),
          text(bytes, header.start),
          samples(EightBitSamples(header)),
          row(std::size_t(header.width) * std::size_t(header.Channels())) {}

    // The next row of text samples; false where one is no number.
    bool FromText() {
        for (unsigned char& out : row) {
            int const value = text.Number();
            if (value < 0) return false;
            out = samples[std::size_t(value) & 0xffffu];
        }
        return true;
    }

    // The next raw row; false where the file no longer holds it.
    bool FromRaw() {
        qint64 const rowBytes = header.RowBytes();
        qint64 const at = header.start + qint64{next} * rowBytes;
        if (bytes.Read(at, reinterpret_cast<char*>(stored.data()), rowBytes) != rowBytes) {
            return false;
        }
        if (header.SampleBytes() == 1) {
            ::FromRaw<1>(stored.data(), row.size(), samples.data(), row.data());
        } else {
            ::FromRaw<2>(stored.data(), row.size(), samples.data(), row.data());
        }
        return true;
    }

    platform::ForwardReader bytes;
    PnmHeaderValues const header;
    PnmText text;
    std::vector<unsigned char> const samples;
    std::vector<unsigned char> stored;
    std::vector<unsigned char> row;
    int next = 0;
};

std::unique_ptr<PnmRowStream> PnmRowStream::Open(platform::RegularFile const& file) {
    platform::ForwardReader bytes(file);
    std::optional<PnmHeaderValues> const header = ReadPnmHeader(bytes);
    if (!header) return nullptr;
    if (header->Raw() && (header->start > bytes.Size() ||
                          (bytes.Size() - header->start) / header->RowBytes() < header->height)) {
        return nullptr;
    }
    auto state = std::make_unique<State>(file, *header);
    if (header->Raw()) state->stored.resize(std::size_t(header->RowBytes()));
    return std::unique_ptr<PnmRowStream>(new PnmRowStream(std::move(state)));
}

PnmRowStream::PnmRowStream(std::unique_ptr<State> state) : state(std::move(state)) {}

PnmRowStream::~PnmRowStream() = default;

int PnmRowStream::Width() const {
    return state->header.width;
}

int PnmRowStream::Height() const {
    return state->header.height;
}

int PnmRowStream::Components() const {
    return state->header.Channels();
}

unsigned char const* PnmRowStream::Next() {
    State& s = *state;
    if (s.next >= s.header.height) return nullptr;
    if (!(s.header.Raw() ? s.FromRaw() : s.FromText())) {
        s.next = s.header.height;
        return nullptr;
    }
    ++s.next;
    return s.row.data();
}
