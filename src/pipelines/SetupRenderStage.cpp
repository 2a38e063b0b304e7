#include "pipelines/SetupRenderStage.h"

#include "framework/ParameterKey.h"
#include "pipelines/ColorFilmMainRenderStage.h"
#include "pipelines/SharedParameters.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> SetupRenderStage<T>::DivideIntoTasks(
    int, RenderParameters<T>* parameters) {
    return {std::make_shared<SetupRenderStageTask<T>>(this, parameters)};
}

template <class T>
void SetupRenderStage<T>::InputAreaDesired(IntRect const& outputRect, IntRect const&,
                                           RenderParameters<T> const* parameters, Vector2<int>&,
                                           IntRect& inputRect) {
    inputRect = ColorFilmMainRenderStage<T>::InputArea(outputRect, *parameters);
}

template <class T>
void SetupRenderStageTask<T>::Process() {
    FilterParameters const& parameters = *this->parameters->parameters;
    auto& lists = static_cast<SharedParameters<T>&>(*this->parameters->context->state);
    std::pair<int, MultipleLayers*> const fills[] = {{"TFly"_key, &lists.textureAndFrameLayers},
                                                     {"MEly"_key, &lists.multipleExposureLayers},
                                                     {"LLly"_key, &lists.lightLeakLayers}};
    for (auto const& [key, layers] : fills) {
        layers->SetValueWithText(parameters.GetParameter<QString>(key));
        layers->ReadImages();
    }
}

template class SetupRenderStage<unsigned char>;
template class SetupRenderStage<unsigned short>;
template class SetupRenderStage<float>;
template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
