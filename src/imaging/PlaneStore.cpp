#include "imaging/PlaneStore.h"

#include <algorithm>
#include <cstring>

#include "platform/ScratchFile.h"

PlaneStore::PlaneStore(IntRect const& bounds, int planes, int inMemory, QString const& folder)
    : bounds(bounds), planes(planes) {
    int const inFile = planes - std::clamp(inMemory, 0, planes);
    for (int p = 0; p < planes - inFile; ++p) {
        held.push_back(std::make_unique<Image<float>>(PixelOrganization::SingleChannel(), bounds));
    }
    if (inFile > 0) {
        file = std::make_unique<platform::ScratchFile>(folder);
        if (!file->IsOpen()) file->Throw();
    }
}

PlaneStore::~PlaneStore() = default;

std::size_t PlaneStore::PlaneBytes(IntRect const& bounds) {
    if (bounds.IsEmpty()) return 0;
    return static_cast<std::size_t>(bounds.Width()) * static_cast<std::size_t>(bounds.Height()) *
           sizeof(float);
}

long long PlaneStore::Offset(int plane, int x, int y) const {
    int const inFile = plane - static_cast<int>(held.size());
    long long const width = bounds.Width();
    return ((static_cast<long long>(inFile) * bounds.Height() + (y - bounds.top)) * width +
            (x - bounds.left)) *
           static_cast<long long>(sizeof(float));
}

void PlaneStore::Read(int plane, IntRect const& rect, Image<float>& image, int sample) const {
    if (rect.IsEmpty()) return;
    std::size_t const width = static_cast<std::size_t>(rect.Width());
    int const step = image.pixelStep;
    if (static_cast<std::size_t>(plane) < held.size()) {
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
    if (static_cast<std::size_t>(plane) < held.size()) {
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
