// Any bytes given to the photo service's reply reader end in a response or
// an error code.
#include <cstddef>
#include <cstdint>

#include "sharing/FlickrReplyReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static QtfRequest const request{{"user", "username,fullname"},
                                    {"photoset", "id"},
                                    {"token", ""},
                                    {"perms", ""},
                                    {"photoid", ""}};
    QByteArray const bytes =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), static_cast<qsizetype>(size));
    FlickrReplyReader reader;
    reader.parse(bytes, QStringLiteral("rsp"), request);
    return 0;
}
