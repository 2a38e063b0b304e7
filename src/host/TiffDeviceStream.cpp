/*
 * Lets libtiff read and write through a QIODevice. OpenTiffDevice passes the device's address as
 * the client handle, and libtiff hands it back to the callbacks here. The device itself keeps the
 * position, so each transfer continues where the last seek or transfer left it.
 */
#include "host/TiffDeviceStream.h"

#include <tiffio.h>

#include <QIODevice>
#include <cstdio>

namespace {

QIODevice& DeviceOf(thandle_t handle) {
    return *static_cast<QIODevice*>(handle);
}

tmsize_t Read(thandle_t handle, void* data, tmsize_t size) {
    return size < 0 ? -1 : DeviceOf(handle).read(static_cast<char*>(data), size);
}

tmsize_t Write(thandle_t handle, void* data, tmsize_t size) {
    return size < 0 ? -1 : DeviceOf(handle).write(static_cast<char const*>(data), size);
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    QIODevice& device = DeviceOf(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR) base = device.pos();
    if (whence == SEEK_END) base = device.size();
    // The unsigned offset turns signed here, so a step of -8 that libtiff passes wrapped round
    // moves back 8 bytes from the base.
    qint64 const target = base + static_cast<qint64>(offset);
    // A photo being read is not to grow; a copy being written may.
    bool const outside = target > device.size() && !device.isWritable();
    if (target < 0 || outside || !device.seek(target)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(target);
}

toff_t Size(thandle_t handle) {
    return static_cast<toff_t>(DeviceOf(handle).size());
}
int CloseNothing(thandle_t) {
    return 0;
}
// Answering 0 means nothing is mapped, so libtiff falls back on Read and Seek.
int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapNothing(thandle_t, void*, toff_t) {}

}  // namespace

tiff* OpenTiffDevice(QIODevice& device, char const* mode, TIFFOpenOptions* options) {
    return TIFFClientOpenExt("photo", mode, &device, Read, Write, Seek, CloseNothing, Size,
                             MapNothing, UnmapNothing, options);
}
