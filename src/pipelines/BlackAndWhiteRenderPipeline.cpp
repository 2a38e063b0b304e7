/*
 * Renders Black and White through a single stage, deciding for each area whether to cut it into
 * blocks or keep it whole.
 */
#include "pipelines/BlackAndWhiteRenderPipeline.h"

#include "pipelines/BlackAndWhiteLook.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/FilmBlocks.h"
#include "pipelines/FilmMainRenderStage.h"

template <class T>
BlackAndWhiteRenderPipeline<T>::BlackAndWhiteRenderPipeline(Filter* owner)
    : RenderPipeline<T>(owner) {
    // The base class depends on T, so its members are found only through this->.
    this->stages.push_back(std::make_shared<FilmMainRenderStage<T>>(this));
}

template <class T>
std::vector<IntRect> BlackAndWhiteRenderPipeline<T>::DivideIntoBlocks(
    IntRect const& area, RenderRecord<T> const& record) const {
    RenderContext const& context = *record.context;
    std::vector<IntRect> const blocks = DivideIntoFilmBlocks(area, 1500, context.speedFavor);
    // Judged on the blocks just cut, so the division comes first; otherwise the test is skipped
    // and the cut stands.
    if (context.blocksWriteStraightOut && FarReadingBlocks(blocks, area, record)) return {area};
    return blocks;
}

template <class T>
std::optional<std::size_t> BlackAndWhiteRenderPipeline<T>::LeastBlockBytes(
    RenderParameters<T> const& params) const {
    // Without the leading :: the member's own name would hide the free function.
    return ::LeastBlockBytes(LookOf(params), params);
}

template <class T>
std::unique_ptr<RenderContext::State> BlackAndWhiteRenderPipeline<T>::NewState(
    RenderContext::State const*) const {
    return std::make_unique<BlackAndWhiteState<T>>();
}

// Each depth here needs its matching extern line in the header.
template class BlackAndWhiteRenderPipeline<unsigned char>;
template class BlackAndWhiteRenderPipeline<unsigned short>;
template class BlackAndWhiteRenderPipeline<float>;
