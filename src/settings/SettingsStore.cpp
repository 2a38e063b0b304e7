/*
 * Implements ISettingsXml with the XML reader and writer of the settings and registers it with the
 * framework. Every call builds its own reader or writer, so no state carries over between calls.
 */
#include "settings/SettingsStore.h"

#include "framework/SettingsXml.h"
#include "settings/XMLSettingReader.h"
#include "settings/XMLSettingWriter.h"

namespace {

class SettingsXmlService : public ISettingsXml {
public:
    bool ReadSettingsFromFile(QString const& path, FilterParametersMap& map) override {
        return XMLSettingReader().ReadSettingsFromFile(path, map);
    }
    bool ReadSettingsFromXMLString(QString const& text, FilterParametersMap& map) override {
        return XMLSettingReader().ReadSettingsFromXMLString(text, map);
    }
    bool WriteSettingsToXMLString(QString& text, FilterParametersMap const& map) override {
        return XMLSettingWriter().WriteSettingsToXMLString(text, map);
    }
};

}  // namespace

void RegisterSettingsStore() {
    // Static because its address is handed out and must outlive this call.
    static SettingsXmlService service;
    SetSettingsXml(&service);
}
