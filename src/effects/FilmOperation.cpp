#include "effects/FilmOperation.h"

#include <stdexcept>

void FilmOperation::ApplyChannel(Image<float>&, OperationRun const&) const {
    throw std::logic_error("The operation does not work channel by channel.");
}
