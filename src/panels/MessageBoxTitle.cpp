/*
 * Takes the title from the registered product identity, or from the application's name without
 * one.
 */
#include "panels/MessageBoxTitle.h"

#include <QCoreApplication>

#include "framework/ProductIdentity.h"

QString MessageBoxTitle() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity ? identity->GetProductName() : QCoreApplication::applicationName();
}
