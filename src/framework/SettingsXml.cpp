/*
 * Keeps one unowned pointer for the process; a later registration replaces it.
 */
#include "framework/SettingsXml.h"

namespace {
ISettingsXml* registeredXml = nullptr;
}

void SetSettingsXml(ISettingsXml* xml) {
    registeredXml = xml;
}

ISettingsXml* SettingsXml() {
    return registeredXml;
}
