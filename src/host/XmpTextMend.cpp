#include "host/XmpTextMend.h"

#include <cstdint>

namespace {

// The characters of Windows-1252's bytes 0x80..0x9F; 0 where it has none.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char16_t code) {
    if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
    } else {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
    }
    out.push_back(char(0x80 | (code & 0x3F)));
}

// What the toolkit puts for a byte that starts no UTF-8 sequence.
void AppendWindows1252(std::string& out, std::uint8_t byte) {
    char16_t const code = byte < 0xA0 ? kWindows1252[byte - 0x80] : char16_t(byte);
    if (code == 0) {
        out.push_back(' ');
    } else {
        AppendUtf8(out, code);
    }
}

bool IsHexDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(std::uint8_t c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The length of the sequence a byte of 0x80 or more starts, counted as the
// toolkit counts it (its leading one bits, whatever they make): 0 where it
// is no sequence, negative where it runs past the bytes there are.
int Utf8Length(std::uint8_t const* at, std::uint8_t const* end) {
    if ((*at & 0xC0) != 0xC0) return 0;
    int length = 2;
    for (std::uint8_t bits = std::uint8_t(*at << 2); bits & 0x80; bits = std::uint8_t(bits << 1)) {
        ++length;
    }
    if (end - at < length) return -length;
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80) return 0;
    }
    return length;
}

// The length of a reference &#xH; or &#xHH; to a character the toolkit
// turns into a space: 0 where there is none, negative where the bytes end
// before that is known.
int ControlReferenceLength(std::uint8_t const* at, std::uint8_t const* end) {
    if (end - at < 5) return -1;
    if (at[1] != '#' || at[2] != 'x') return 0;
    std::uint8_t const* p = at + 3;
    int value = 0;
    for (int digits = 0; digits < 2 && IsHexDigit(*p); ++digits) {
        value = value * 16 + HexValue(*p);
        if (++p == end) return -1;
    }
    if (*p != ';' || p - at < 4) return 0;
    if (value == '\t' || value == '\n' || value == '\r') return 0;
    return int(p - at) + 1;
}

}  // namespace

void XmpTextMend::Feed(char const* data, std::size_t size, std::string& out) {
    if (encoding == Encoding::kOther) {
        out.append(data, size);
        return;
    }
    held.append(data, size);
    Mend(false, out);
}

void XmpTextMend::Finish(std::string& out) {
    Mend(true, out);
}

void XmpTextMend::Mend(bool last, std::string& out) {
    if (encoding == Encoding::kUndecided) {
        // The toolkit tells the encoding by the first bytes, as XML does
        // without a byte order mark or declaration.
        if (held.size() < 4 && !last) return;
        auto const b = [this](std::size_t i) { return std::uint8_t(held[i]); };
        bool other = false;
        if (held.size() >= 2) {
            other = b(0) == 0 || (b(0) < 0x80 ? b(1) == 0 : b(0) != 0xEF);
        }
        encoding = other ? Encoding::kOther : Encoding::kUtf8;
        if (other) {
            out.append(held);
            held.clear();
            return;
        }
    }
    auto const* const begin = reinterpret_cast<std::uint8_t const*>(held.data());
    auto const* const end = begin + held.size();
    auto const* p = begin;
    while (p < end) {
        std::uint8_t const c = *p;
        if (c >= 0x20 && c < 0x7F && c != '&') {
            auto const* q = p + 1;
            while (q < end && *q >= 0x20 && *q < 0x7F && *q != '&') ++q;
            out.append(reinterpret_cast<char const*>(p), std::size_t(q - p));
            p = q;
        } else if (c >= 0x80) {
            int const length = Utf8Length(p, end);
            if (length < 0 && !last) break;
            if (length > 0) {
                out.append(reinterpret_cast<char const*>(p), std::size_t(length));
                p += length;
            } else {
                AppendWindows1252(out, c);
                ++p;
            }
        } else if (c != '&') {
            bool const kept = c == '\t' || c == '\n' || c == '\r';
            out.push_back(kept ? char(c) : ' ');
            ++p;
        } else {
            int const length = ControlReferenceLength(p, end);
            if (length < 0 && !last) break;
            if (length > 0) {
                out.push_back(' ');
                p += length;
            } else {
                out.push_back('&');
                ++p;
            }
        }
    }
    held.erase(0, std::size_t(p - begin));
}
