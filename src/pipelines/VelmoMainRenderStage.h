#pragma once

#include "pipelines/ColorFilmMainRenderStage.h"

// The Color Film main stage, its blocks rendered by Velmo tasks.
template <class T>
class VelmoMainRenderStage : public ColorFilmMainRenderStage<T> {
public:
    using ColorFilmMainRenderStage<T>::ColorFilmMainRenderStage;

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override;
    // Only its lens group blurs and only its frame group resizes.
    bool ReadsOnlyWhereItWrites(RenderParameters<T> const* parameters) const override;
};

extern template class VelmoMainRenderStage<unsigned char>;
extern template class VelmoMainRenderStage<unsigned short>;
extern template class VelmoMainRenderStage<float>;
