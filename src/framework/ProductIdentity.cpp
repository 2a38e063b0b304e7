/*
 * Holds the one registered identity as a borrowed pointer; without one, callers get null, the
 * application's name or an exception, depending on the function they ask.
 */
#include "framework/ProductIdentity.h"

#include <QCoreApplication>
#include <stdexcept>

namespace {
// Must outlive its registration: the functions below dereference it.
IProductIdentity* registeredIdentity = nullptr;
}

void SetProductIdentity(IProductIdentity* identity) {
    registeredIdentity = identity;
}

IProductIdentity* RegisteredProductIdentity() {
    return registeredIdentity;
}

QString RegisteredProductName() {
    return registeredIdentity ? registeredIdentity->GetProductName()
                              : QCoreApplication::applicationName();
}

IProductIdentity& ProductIdentity() {
    if (!registeredIdentity) {
        throw std::logic_error("The product identity is not registered with the filter framework.");
    }
    return *registeredIdentity;
}
