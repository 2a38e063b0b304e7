#include "pipelines/SetupRenderStage.h"

#include "pipelines/FilmLookState.h"

template <class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> SetupRenderStage<T>::DivideIntoTasks(
    int, RenderParameters<T>* parameters) {
    return {std::make_shared<SetupRenderStageTask<T>>(this, parameters)};
}

template <class T>
void SetupRenderStage<T>::InputAreaDesired(IntRect const& outputRect, IntRect const&,
                                           RenderParameters<T> const* parameters, Vector2<int>&,
                                           IntRect& inputRect) {
    inputRect = LookOf(*parameters).Reads(outputRect);
}

template <class T>
void SetupRenderStageTask<T>::Process() {
    std::vector<MultipleLayers*> lists;
    for (auto const& [layers, text] : LookOf(*this->parameters).layerLists) {
        layers->SetValueWithText(text);
        lists.push_back(layers);
    }
    // A picture that several layers of the three lists name is decoded once.
    ReadLayerPictures(lists);
}

template class SetupRenderStage<unsigned char>;
template class SetupRenderStage<unsigned short>;
template class SetupRenderStage<float>;
template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
