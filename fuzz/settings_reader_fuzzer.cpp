// Any bytes given to the setting reader end in a parameter set or a refusal,
// both when read and when validated for a settings tree.
#include <cstddef>
#include <cstdint>

#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/ProductIdentity.h"
#include "settings/XMLSettingReader.h"

namespace {

// Gives fixed answers, so that a run depends on the input bytes alone and not on an installed
// product; the resource hooks have nothing to load or free.
class FuzzProductIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductName() const override { return QStringLiteral("Velmo"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int) const override { return QStringLiteral("Color Film"); }
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override {}
    void CleanupProductSpecificResources() override {}
};

// A key of each type the reader converts.
bool Prepare() {
    // Static because its address is handed over on the next line and has to stay valid after this
    // function returns.
    static FuzzProductIdentity identity;
    SetProductIdentity(&identity);
    ParameterTypeRegistry& registry = ParameterTypeRegistry::single;
    registry.AddParameter("CFfd"_key, QMetaType::Int, 0, "Filter Density");
    registry.AddParameter("CFpb"_key, QMetaType::Bool, true, "Preserve Brightness");
    registry.AddParameter("IMrs"_key, QMetaType::Double, 1.0, "Image Resize");
    registry.AddParameter("PSfi"_key, QMetaType::QString, QString(), "Film Partial Setting Name");
    registry.AddParameter("SEls"_key, QMetaType::QVariantMap, QVariantMap(), "Setting Names");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    // The static's initializer runs on the first input only, so the identity and the keys are set
    // up once per process, before any reader exists.
    static bool const prepared = Prepare();
    (void)prepared;
    // Wraps the fuzzer's buffer without copying it, so bytes must not be used after this call
    // returns.
    QByteArray const bytes =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), static_cast<qsizetype>(size));
    // The reader and the set are new for each input, so nothing they hold carries over and a
    // failing input can be replayed alone.
    XMLSettingReader reader;
    FilterParametersMap set;
    reader.ReadSettingsFromBytes(bytes, set);
    QString name, category, description;
    // Runs whatever the read above came to, and its result is dropped too: a refusal is a fair
    // end, and only a crash or a sanitizer's report counts.
    reader.ValidateSettingBytes(bytes, QStringLiteral("ColorFilm"), name, category, description);
    return 0;
}
