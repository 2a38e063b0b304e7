#pragma once

#include <memory>
#include <vector>

#include "imaging/HostBuffer.h"

struct jpeg_common_struct;
struct jpeg_decompress_struct;

namespace platform {
class ScratchFile;
}

// A picture of several scans (a progressive JPEG) is decoded from every one
// of its blocks, which the decoder keeps until its last scan is read: 600 MB
// for 100 megapixels. Kept aside, they lie in a scratch file instead, after
// what lies there (platform::ScratchFile::LayOut), a window of a few rows of
// each of its colour components in memory at a time, as the decoder passes
// down them scan after scan. Held (no file), they lie whole in host pixel
// memory (HostBuffer), where the decoder's own would be faulted in page by
// page for every picture.
class JpegBlocksAside {
public:
    // In `file` where given (it outlives the decoding), else held.
    explicit JpegBlocksAside(platform::ScratchFile* file);
    ~JpegBlocksAside();
    JpegBlocksAside(JpegBlocksAside const&) = delete;
    JpegBlocksAside& operator=(JpegBlocksAside const&) = delete;

    // Takes the decompressor's arrays of blocks over, before its decoding
    // starts. It lives as long as the decompressor.
    void Install(jpeg_decompress_struct& info);
    // The scratch file could not be made, written or read: the decoder was
    // stopped for want of room, not for damage.
    bool Failed() const { return failed; }
    // Throws platform::ScratchFileFailure for the failure.
    [[noreturn]] void ThrowFailure() const;

    struct Array;

private:
    friend struct Methods;

    platform::ScratchFile* const file;
    // Every array, held whole.
    HostBuffer<short> held;
    std::vector<std::unique_ptr<Array>> arrays;
    long long end = 0;
    bool failed = false;
    // The decoder's own way of making its arrays, for those of samples.
    void (*realizeSamples)(jpeg_common_struct* info) = nullptr;
};
