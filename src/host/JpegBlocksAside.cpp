#include "host/JpegBlocksAside.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <new>

#include "platform/ScratchFile.h"

// The decoder's arrays of blocks as its memory manager would keep them on a
// disc it had: each in a region of the file of its own, read into a window
// of rows when a row outside the window is asked for, and written back first
// where the decoder may have changed the window. No method lets an exception
// into the decoder: every failure stops it through its own error exit.

namespace {

// A window of about this much of each array is in memory.
constexpr std::size_t kWindowBytes = std::size_t{1} << 20;

}  // namespace

struct JpegBlocksAside::Array {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JDIMENSION maxAccess = 0;
    long long offset = 0;
    JDIMENSION rowsInMemory = 0;
    std::vector<JCOEF> window;
    std::vector<JBLOCKROW> rowPointers;
    JDIMENSION first = 0;
    bool loaded = false;
    bool dirty = false;

    long long RowBytes() const { return (long long)(blocksPerRow) * (long long)(sizeof(JBLOCK)); }
    // The rows of the window that lie within the array.
    JDIMENSION WindowRows() const { return std::min(rowsInMemory, rows - first); }
};

struct Methods {
    static JpegBlocksAside& Of(j_common_ptr info) {
        return *static_cast<JpegBlocksAside*>(info->client_data);
    }

    // The error exit leaves the decoder; nothing here is left to undo.
    static void Stop(j_common_ptr info, int code) {
        Of(info).failed = true;
        ERREXIT(info, code);
    }

    static jvirt_barray_ptr Request(j_common_ptr info, int, boolean, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess) {
        JpegBlocksAside& aside = Of(info);
        JpegBlocksAside::Array* array = nullptr;
        try {
            aside.arrays.push_back(std::make_unique<JpegBlocksAside::Array>());
            array = aside.arrays.back().get();
        } catch (std::bad_alloc const&) {
        }
        if (!array) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
        array->blocksPerRow = blocksPerRow;
        array->rows = rows;
        array->maxAccess = maxAccess;
        array->offset = aside.end;
        aside.end += array->RowBytes() * rows;
        return reinterpret_cast<jvirt_barray_ptr>(array);
    }

    // Makes each array's window: rows enough for about kWindowBytes, and
    // for what the decoder asks at once.
    static bool MakeWindows(JpegBlocksAside& aside) noexcept {
        try {
            for (auto const& array : aside.arrays) {
                std::size_t const rows =
                    std::max<std::size_t>(kWindowBytes / std::size_t(array->RowBytes()), 1);
                array->rowsInMemory = JDIMENSION(
                    std::clamp<std::size_t>(rows, array->maxAccess, std::max(array->rows, 1u)));
                std::size_t const coefficients = std::size_t(array->blocksPerRow) * DCTSIZE2;
                array->window.resize(std::size_t(array->rowsInMemory) * coefficients);
                array->rowPointers.resize(array->rowsInMemory);
                for (JDIMENSION r = 0; r < array->rowsInMemory; ++r) {
                    array->rowPointers[r] =
                        reinterpret_cast<JBLOCKROW>(array->window.data() + r * coefficients);
                }
            }
            return true;
        } catch (std::bad_alloc const&) {
            return false;
        }
    }

    // Holds every array whole in one buffer of host memory, zeroed, as the
    // decoder asks its arrays to start.
    static bool HoldWhole(JpegBlocksAside& aside) noexcept {
        try {
            aside.held = MakeHostBuffer<JCOEF>(std::size_t(aside.end) / sizeof(JCOEF));
            std::fill_n(aside.held.get(), std::size_t(aside.end) / sizeof(JCOEF), JCOEF{0});
            for (auto const& array : aside.arrays) {
                JCOEF* const first =
                    aside.held.get() + array->offset / static_cast<long long>(sizeof(JCOEF));
                std::size_t const coefficients = std::size_t(array->blocksPerRow) * DCTSIZE2;
                array->rowsInMemory = array->rows;
                array->rowPointers.resize(array->rows);
                for (JDIMENSION r = 0; r < array->rows; ++r) {
                    array->rowPointers[r] = reinterpret_cast<JBLOCKROW>(first + r * coefficients);
                }
                array->loaded = true;
            }
            return true;
        } catch (std::bad_alloc const&) {
            return false;
        }
    }

    static void Realize(j_common_ptr info) {
        JpegBlocksAside& aside = Of(info);
        aside.realizeSamples(info);
        if (!aside.file) {
            if (!HoldWhole(aside)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
            return;
        }
        if (!MakeWindows(aside)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
        long long const start = aside.file->LayOut(aside.end);
        for (auto const& array : aside.arrays) array->offset += start;
        // Within the room its caller took, where the header told it true.
        if (!aside.file->IsOpen() || !aside.file->Allocate(start, aside.end)) {
            Stop(info, JERR_TFILE_CREATE);
        }
    }

    static bool Transfer(JpegBlocksAside& aside, JpegBlocksAside::Array& array, bool write) {
        char* const data = reinterpret_cast<char*>(array.window.data());
        long long const at = array.offset + array.RowBytes() * array.first;
        long long const bytes = array.RowBytes() * array.WindowRows();
        return write ? aside.file->WriteAt(at, data, bytes) : aside.file->ReadAt(at, data, bytes);
    }

    static JBLOCKARRAY Access(j_common_ptr info, jvirt_barray_ptr which, JDIMENSION start,
                              JDIMENSION count, boolean writable) {
        JpegBlocksAside& aside = Of(info);
        auto& array = *reinterpret_cast<JpegBlocksAside::Array*>(which);
        JDIMENSION const end = start + count;
        if (end > array.rows || count > array.rowsInMemory || array.rowPointers.empty()) {
            ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
        }
        if (!array.loaded || start < array.first || end > array.first + array.rowsInMemory) {
            if (array.loaded && array.dirty && !Transfer(aside, array, true)) {
                Stop(info, JERR_TFILE_WRITE);
            }
            // Forwards, the window starts at the rows asked for; back (a
            // new scan), it ends with them.
            array.first = !array.loaded || start > array.first ? start
                          : end > array.rowsInMemory           ? end - array.rowsInMemory
                                                               : 0;
            // Rows never written read as 0, as the decoder asks its arrays to
            // start.
            if (!Transfer(aside, array, false)) Stop(info, JERR_TFILE_READ);
            array.loaded = true;
            array.dirty = false;
        }
        if (writable) array.dirty = true;
        return array.rowPointers.data() + (start - array.first);
    }
};

JpegBlocksAside::JpegBlocksAside(platform::ScratchFile* file) : file(file) {}

JpegBlocksAside::~JpegBlocksAside() = default;

void JpegBlocksAside::ThrowFailure() const {
    file->Throw();
}

void JpegBlocksAside::Install(jpeg_decompress_struct& info) {
    info.client_data = this;
    realizeSamples = info.mem->realize_virt_arrays;
    info.mem->request_virt_barray = &Methods::Request;
    info.mem->realize_virt_arrays = &Methods::Realize;
    info.mem->access_virt_barray = &Methods::Access;
}
