/*
 * Gives the colour looks their way into and out of the float working image by passing the work to
 * FilmWorkingImage, with the output intensity k added on the way back.
 */
#include "pipelines/FilmWorking.h"

#include <cmath>
#include <stdexcept>
#include <type_traits>

#include "pipelines/FilmWorkingImage.h"

template <class T>
void FilmWorking<T>::BlendChannel(Image<float> const&, int, Image<T>&) const {
    // A class that answers true to BlendsByChannel must override this.
    throw std::logic_error("The working image is not written back channel by channel.");
}

template <class T>
void ColourWorking<T>::Fill(Image<T> const& source, Image<float>& working,
                            OperationRun const&) const {
    FilmWorkingImage::Fill(source, working);
}

template <class T>
bool ColourWorking<T>::FillsInRange() const {
    return std::is_same_v<T, unsigned char>;
}

template <class T>
void ColourWorking<T>::Blend(Image<float> const& working, Image<T>& block,
                             OperationRun const&) const {
    FilmWorkingImage::BlendIntoTile(working, block, k);
}

template <class T>
void ColourWorking<T>::BlendChannel(Image<float> const& plane, int channel, Image<T>& block) const {
    FilmWorkingImage::BlendChannelIntoTile(plane, channel, block, k);
}

template <class T>
bool ColourWorking<T>::ReturnsUnchanged() const {
    // The blend adds (w - before) * k: for an unchanged sample that is 0 with a finite k, but NaN
    // with an infinite or NaN one.
    return std::is_same_v<T, unsigned char> && std::isfinite(k);
}

template class FilmWorking<unsigned char>;
template class FilmWorking<unsigned short>;
template class FilmWorking<float>;
template class ColourWorking<unsigned char>;
template class ColourWorking<unsigned short>;
template class ColourWorking<float>;
