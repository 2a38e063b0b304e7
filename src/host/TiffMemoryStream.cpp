/*
 * Gives libtiff a file that lives in a QByteArray. Open passes the stream's own address as the
 * client handle, and the callbacks share its bytes and position: Read and Write advance the
 * position, Seek sets it, and Write grows the array when needed.
 */
#include "host/TiffMemoryStream.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

TiffMemoryStream& StreamOf(thandle_t handle) {
    return *static_cast<TiffMemoryStream*>(handle);
}

tmsize_t Read(thandle_t handle, void* data, tmsize_t size) {
    TiffMemoryStream& s = StreamOf(handle);
    // Seek may leave the position past the end; reading there gives 0 bytes, and the next line
    // never sees a negative remainder.
    if (size < 0 || s.position >= s.bytes.size()) return 0;
    qsizetype const n = std::min<qsizetype>(size, s.bytes.size() - s.position);
    std::memcpy(data, s.bytes.constData() + s.position, static_cast<std::size_t>(n));
    s.position += n;
    return n;
}

tmsize_t Write(thandle_t handle, void* data, tmsize_t size) {
    TiffMemoryStream& s = StreamOf(handle);
    if (size < 0) return -1;
    qsizetype const end = s.position + size;
    // Zeros fill a gap left by seeking: with 10 bytes held and position 20, writing 4 gives 24
    // bytes, 10 to 19 zero. Growing comes before data() is taken, as it can move the array.
    if (end > s.bytes.size()) s.bytes.resize(end, '\0');
    std::memcpy(s.bytes.data() + s.position, data, static_cast<std::size_t>(size));
    s.position = end;
    return size;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    TiffMemoryStream& s = StreamOf(handle);
    qsizetype base = 0;
    if (whence == SEEK_CUR) base = s.position;
    if (whence == SEEK_END) base = s.bytes.size();
    qsizetype const target = base + static_cast<qsizetype>(offset);
    if (target < 0) return static_cast<toff_t>(-1);
    s.position = target;
    return static_cast<toff_t>(target);
}

toff_t Size(thandle_t handle) {
    return static_cast<toff_t>(StreamOf(handle).bytes.size());
}
int CloseNothing(thandle_t) {
    return 0;
}
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

}  // namespace

tiff* TiffMemoryStream::Open(char const* mode, TIFFOpenOptions* options) {
    return TIFFClientOpenExt("memory", mode, this, Read, Write, Seek, CloseNothing, Size,
                             MapNothing, UnmapNothing, options);
}
