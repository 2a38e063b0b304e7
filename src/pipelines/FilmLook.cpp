/*
 * Works out from a look's steps how far its working image reaches, which source pixels it covers,
 * and where each part of the work lies on the progress scale. Spans adds up the declared weights
 * before it lays them out, as each span is a share of the total; Through then reads the end of
 * finished work from those spans.
 */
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
IntRect FilmLook<T>::Reads(IntRect const& region, std::size_t from) const {
    IntRect const around = region.Expanded(Reach());
    IntRect read = region;
    // Backwards, because what a step reads is what the step before it must deliver. With three
    // steps and from = 1, steps 2 and 1 are asked and step 0 is not.
    for (std::size_t i = steps.size(); i > from && !read.IsEmpty(); --i) {
        read = steps[i - 1].operation->Reads(read);
    }
    // The working image holds the region it writes whatever its steps read.
    return around.Intersection(read.IsEmpty() ? region : read.Expanded(margin).Union(region));
}

template <class T>
bool FilmLook<T>::ReadsNeighbours() const {
    return std::any_of(steps.begin(), steps.end(),
                       [](FilmStep const& step) { return step.operation->ReadsNeighbours(); });
}

template <class T>
LookSpans FilmLook<T>::Spans() const {
    std::vector<ProgressWeights const*> declared = {&working->FillProgress()};
    for (FilmStep const& step : steps) declared.push_back(&step.operation->Progress());
    declared.push_back(&working->BlendProgress());
    ProgressWeights const none;
    // A look without dust still adds an empty entry, so that the places counted from the end below
    // hold.
    declared.push_back(dust ? &dust->Progress() : &none);
    double total = 0.0;
    for (ProgressWeights const* parts : declared) {
        for (double weight : *parts) total += weight;
    }
    // Nothing that weighs anything: every part spans nothing at the start.
    double const whole = total > 0.0 ? total : 1.0;
    double done = 0.0;
    std::vector<std::vector<ProgressSpan>> laid;
    for (ProgressWeights const* parts : declared) {
        std::vector<ProgressSpan>& spans = laid.emplace_back();
        for (double weight : *parts) {
            // Weights 1, 3 and 4 become 0 to 0.125, 0.125 to 0.5 and 0.5 to 1.
            spans.push_back({done / whole, (done + weight) / whole});
            done += weight;
        }
    }
    return {.filled = std::move(laid.front()),
            .steps = std::vector<std::vector<ProgressSpan>>(
                std::make_move_iterator(laid.begin() + 1), std::make_move_iterator(laid.end() - 2)),
            .blended = std::move(laid[laid.size() - 2]),
            .dusted = std::move(laid.back())};
}

double LookSpans::Through(std::size_t count) const {
    // A step that declared no parts has no end of its own, so the nearest earlier one with spans
    // answers, then the filling.
    for (std::size_t i = std::min(count, steps.size()); i > 0; --i) {
        if (!steps[i - 1].empty()) return steps[i - 1].back().to;
    }
    return filled.empty() ? 0.0 : filled.back().to;
}

template struct FilmLook<unsigned char>;
template struct FilmLook<unsigned short>;
template struct FilmLook<float>;
