#pragma once

#include "effects/FilmOperation.h"
#include "imaging/Image.h"

// How a film look makes the float working image of a block from the block's
// source, and writes it back into the block: the colour looks take every
// sample as it is and blend it back at the output intensity, reporting no
// progress; Black and White takes the gray of each pixel and tones it with
// its inks.
template <class T>
class FilmWorking {
public:
    virtual ~FilmWorking() = default;

    // The working image's layout for a block of this layout.
    virtual PixelOrganization Layout(PixelOrganization const& block) const = 0;
    // Every pixel of working from the block's source.
    virtual void Fill(Image<T> const& source, Image<float>& working,
                      OperationRun const& run) const = 0;
    // Whether the samples Fill makes lie within 0..1, every one.
    virtual bool FillsInRange() const = 0;
    // The working pixels into the block's, where they overlap; the block's
    // others keep theirs.
    virtual void Blend(Image<float> const& working, Image<T>& block,
                       OperationRun const& run) const = 0;
    // Whether Blend takes each channel alone: BlendChannel then writes one
    // plane into raw sample `channel` of the block's pixels.
    virtual bool BlendsByChannel() const { return false; }
    virtual void BlendChannel(Image<float> const& plane, int channel, Image<T>& block) const;
    // Whether a block that no step changes comes back from its working image
    // as it was: copying it from its source is then its render.
    virtual bool ReturnsUnchanged() const { return false; }
    // The parts of its task's progress that Fill and Blend report into.
    virtual ProgressWeights const& FillProgress() const { return none; }
    virtual ProgressWeights const& BlendProgress() const { return none; }

private:
    static inline ProgressWeights const none;
};

// The colour looks' working image: every sample on the 0..1 scale, blended
// back into the block at the output intensity k.
template <class T>
class ColourWorking : public FilmWorking<T> {
public:
    explicit ColourWorking(float k) : k(k) {}

    PixelOrganization Layout(PixelOrganization const& block) const override { return block; }
    void Fill(Image<T> const& source, Image<float>& working,
              OperationRun const& run) const override;
    // 8-bit samples come in within 0..1.
    bool FillsInRange() const override;
    void Blend(Image<float> const& working, Image<T>& block,
               OperationRun const& run) const override;
    bool BlendsByChannel() const override { return true; }
    void BlendChannel(Image<float> const& plane, int channel, Image<T>& block) const override;
    // Unchanged 8-bit samples come back from the working image as they were.
    bool ReturnsUnchanged() const override;

private:
    float k;
};

extern template class FilmWorking<unsigned char>;
extern template class FilmWorking<unsigned short>;
extern template class FilmWorking<float>;
extern template class ColourWorking<unsigned char>;
extern template class ColourWorking<unsigned short>;
extern template class ColourWorking<float>;
