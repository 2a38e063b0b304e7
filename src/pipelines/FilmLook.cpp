#include "pipelines/FilmLook.h"

#include <algorithm>

#include "imaging/NumericHelpers.h"

template <class T>
int FilmLook<T>::Reach() const {
    double reach = 0.0;
    for (FilmStep const& step : steps) reach += step.operation->Reach();
    // Around any region of the layer, no reach beyond its longer side reads
    // anything more.
    int const longer = std::max(0, std::max(layer.Width(), layer.Height()));
    return CeilingAtMost(reach, longer) + margin;
}

template <class T>
IntRect FilmLook<T>::Reads(IntRect const& region) const {
    IntRect const around = region.Expanded(Reach());
    IntRect read = region;
    for (auto step = steps.rbegin(); step != steps.rend() && !read.IsEmpty(); ++step) {
        read = step->operation->Reads(read);
    }
    // The working image holds the region it writes whatever its steps read.
    return around.Intersection(read.IsEmpty() ? region : read.Expanded(margin).Union(region));
}

template <class T>
bool FilmLook<T>::ReadsNeighbours() const {
    return std::any_of(steps.begin(), steps.end(),
                       [](FilmStep const& step) { return step.operation->ReadsNeighbours(); });
}

template struct FilmLook<unsigned char>;
template struct FilmLook<unsigned short>;
template struct FilmLook<float>;
