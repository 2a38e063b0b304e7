#pragma once

#include <cstddef>
#include <string>

// A packet's bytes as the XMP toolkit hands them to its XML parser. The
// toolkit takes a packet whose first bytes do not look like another encoding
// as UTF-8 and mends it first: a byte that starts no UTF-8 sequence becomes
// the Windows-1252 character it stands for (a space where that has none),
// control characters other than tab, line feed and carriage return become
// spaces, and so does a reference &#xH; or &#xHH; to any character but those
// three. Packets in another encoding pass as they are. Fed in pieces, it
// holds back the few bytes it cannot decide on yet.
class XmpTextMend {
public:
    // Appends to out the mended bytes that the next ones cannot change.
    void Feed(char const* data, std::size_t size, std::string& out);
    // The packet ends: appends the rest.
    void Finish(std::string& out);

private:
    void Mend(bool last, std::string& out);

    enum class Encoding { kUndecided, kUtf8, kOther };
    Encoding encoding = Encoding::kUndecided;
    std::string held;
};
