#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "framework/RenderPipeline.h"
#include "framework/support/TestHostAdapter.h"

namespace framework_test {

// The product's names, as the application object will give them.
class TestProductIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductName() const override { return QStringLiteral("Velmo"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int kind) const override;
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override { ++resourcesRegistered; }
    void CleanupProductSpecificResources() override { --resourcesRegistered; }

    int resourcesRegistered = 0;
};

// A filter with one key of its own that can put its output on a new layer.
class MinimalFilter : public Filter {
public:
    static constexpr int kKind = 99;
    static constexpr int kOwnKey = "Tmin"_key;

    int GetOutputLayerSupport() const override { return 4; }
    bool OutputIntensityEnabled() const override { return true; }
    char const* GetFilterUniqueString() const override { return "Tarnwick Test Minimal"; }
    void RegisterParameterTypes() override;
    QString GetInternalFilterName() const override { return QStringLiteral("Minimal"); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }
    QString GetPreviousUserSettingPath() override { return QString(); }

private:
    RenderPipeline<unsigned char> pipeline8{this};
    RenderPipeline<unsigned short> pipeline16{this};
};

// Lets GeneralFilter make filters of MinimalFilter::kKind.
void RegisterMinimalFilterKind();

// Registers the identity for the life of the scope, so that a failed
// assertion cannot leave a dangling one registered for the next test.
class ScopedProductIdentity {
public:
    explicit ScopedProductIdentity(IProductIdentity& identity) { SetProductIdentity(&identity); }
    ~ScopedProductIdentity() { SetProductIdentity(nullptr); }
    ScopedProductIdentity(ScopedProductIdentity const&) = delete;
    ScopedProductIdentity& operator=(ScopedProductIdentity const&) = delete;
};

struct GeneralFilterDeleter {
    void operator()(IGeneralFilter* object) const { DeleteGeneralFilter(object); }
};
// A live filter object from CreateGeneralFilter, deleted with its scope.
using ScopedGeneralFilter = std::unique_ptr<IGeneralFilter, GeneralFilterDeleter>;

// Sets or clears one environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(char const* name, std::optional<QByteArray> const& value);
    ~ScopedEnvironment();
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

private:
    char const* name;
    std::optional<QByteArray> saved;
};

// A live filter object for the life of the scope, with the test identity and
// a host without a photo. The shared data folder (VELMO_DATA_DIR) is the given one, or a fresh
// empty folder; the factory settings folder is <shared>/Tarnwick/Velmo, which
// pGenFilter reports only when it exists. Kind is any registered filter kind;
// by default the minimal one, registered here.
class LiveFilterScope {
public:
    explicit LiveFilterScope(QString const& sharedDataFolder = QString(),
                             int kind = MinimalFilter::kKind);
    ~LiveFilterScope();
    LiveFilterScope(LiveFilterScope const&) = delete;
    LiveFilterScope& operator=(LiveFilterScope const&) = delete;

    TestProductIdentity identity;
    TestHostAdapter host{PixelOrganization(kColorSpaceRGB, 3, false), IntRect(), 1};
    GeneralFilter* live = nullptr;

private:
    QTemporaryDir emptyShared;
    std::optional<ScopedEnvironment> sharedFolder;
};

}  // namespace framework_test
