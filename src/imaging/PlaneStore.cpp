#include "imaging/PlaneStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/ScratchFile.h"

PlaneStore::PlaneStore(IntRect const& bounds, std::vector<bool> const& inMemory,
                       platform::ScratchFile* file)
    : bounds(bounds), planes(static_cast<int>(inMemory.size())), file(file) {
    int files = 0;
    for (bool memory : inMemory) {
        held.push_back(
            memory ? std::make_unique<Image<float>>(PixelOrganization::SingleChannel(), bounds)
                   : nullptr);
        inFile.push_back(memory ? -1 : files++);
    }
    if (files > 0 && !file) throw std::logic_error("A plane store's planes had no file.");
    if (files > 0 && !file->IsOpen()) file->Throw();
}

std::size_t PlaneStore::PlaneBytes(IntRect const& bounds) {
    if (bounds.IsEmpty()) return 0;
    return static_cast<std::size_t>(bounds.Width()) * static_cast<std::size_t>(bounds.Height()) *
           sizeof(float);
}

bool PlaneStore::Contiguous(IntRect const& rect, Image<float> const& image) const {
    // Whole rows of the plane, side by side in a one-channel image too.
    return rect.left == bounds.left && rect.right == bounds.right && image.pixelStep == 1 &&
           image.rowStep == bounds.Width();
}

long long PlaneStore::Offset(int plane, int x, int y) const {
    long long const width = bounds.Width();
    return ((static_cast<long long>(inFile[plane]) * bounds.Height() + (y - bounds.top)) * width +
            (x - bounds.left)) *
           static_cast<long long>(sizeof(float));
}

void PlaneStore::Read(int plane, IntRect const& rect, Image<float>& image, int sample) const {
    if (rect.IsEmpty()) return;
    std::size_t const width = static_cast<std::size_t>(rect.Width());
    int const step = image.pixelStep;
    if (held[plane]) {
        Image<float> const& from = *held[plane];
        for (int y = rect.top; y < rect.bottom; ++y) {
            float const* s = from.At(rect.left, y);
            float* d = image.At(rect.left, y) + sample;
            if (step == 1) {
                std::memcpy(d, s, width * sizeof(float));
            } else {
                for (std::size_t i = 0; i < width; ++i) d[i * step] = s[i];
            }
        }
        return;
    }
    if (Contiguous(rect, image)) {
        if (!file->ReadAt(Offset(plane, rect.left, rect.top),
                          reinterpret_cast<char*>(image.At(rect.left, rect.top)),
                          static_cast<qint64>(width * rect.Height() * sizeof(float)))) {
            file->Throw();
        }
        return;
    }
    std::vector<float> row(step == 1 ? 0 : width);
    for (int y = rect.top; y < rect.bottom; ++y) {
        float* d = image.At(rect.left, y) + sample;
        float* into = step == 1 ? d : row.data();
        if (!file->ReadAt(Offset(plane, rect.left, y), reinterpret_cast<char*>(into),
                          static_cast<qint64>(width * sizeof(float)))) {
            file->Throw();
        }
        if (step != 1) {
            for (std::size_t i = 0; i < width; ++i) d[i * step] = row[i];
        }
    }
}

void PlaneStore::Write(int plane, IntRect const& rect, Image<float> const& image, int sample) {
    if (rect.IsEmpty()) return;
    std::size_t const width = static_cast<std::size_t>(rect.Width());
    int const step = image.pixelStep;
    if (held[plane]) {
        Image<float>& to = *held[plane];
        for (int y = rect.top; y < rect.bottom; ++y) {
            float const* s = image.At(rect.left, y) + sample;
            float* d = to.At(rect.left, y);
            if (step == 1) {
                std::memcpy(d, s, width * sizeof(float));
            } else {
                for (std::size_t i = 0; i < width; ++i) d[i] = s[i * step];
            }
        }
        return;
    }
    if (Contiguous(rect, image)) {
        if (!file->WriteAt(Offset(plane, rect.left, rect.top),
                           reinterpret_cast<char const*>(image.At(rect.left, rect.top)),
                           static_cast<qint64>(width * rect.Height() * sizeof(float)))) {
            file->Throw();
        }
        return;
    }
    std::vector<float> row(step == 1 ? 0 : width);
    for (int y = rect.top; y < rect.bottom; ++y) {
        float const* s = image.At(rect.left, y) + sample;
        if (step != 1) {
            for (std::size_t i = 0; i < width; ++i) row[i] = s[i * step];
        }
        if (!file->WriteAt(Offset(plane, rect.left, y),
                           reinterpret_cast<char const*>(step == 1 ? s : row.data()),
                           static_cast<qint64>(width * sizeof(float)))) {
            file->Throw();
        }
    }
}

void PlaneStore::ReadPixels(int first, IntRect const& rect, Image<float>& image) const {
    for (int i = 0; i < image.organization.totalChannels; ++i) Read(first + i, rect, image, i);
}

void PlaneStore::WritePixels(int first, IntRect const& rect, Image<float> const& image) {
    for (int i = 0; i < image.organization.totalChannels; ++i) Write(first + i, rect, image, i);
}
