#include "framework/ProductIdentity.h"

#include <stdexcept>

namespace {
IProductIdentity* registeredIdentity = nullptr;
}

void SetProductIdentity(IProductIdentity* identity) {
    registeredIdentity = identity;
}

IProductIdentity* RegisteredProductIdentity() {
    return registeredIdentity;
}

IProductIdentity& ProductIdentity() {
    if (!registeredIdentity) {
        throw std::logic_error("The product identity is not registered with the filter framework.");
    }
    return *registeredIdentity;
}
