#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "framework/RenderPipeline.h"

namespace velmo::test {

// The product's names, as the application object will give them.
class TestProductIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int kind) const override;
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override { ++resourcesRegistered; }
    void CleanupProductSpecificResources() override { --resourcesRegistered; }

    int resourcesRegistered = 0;
};

// A host without photos that records what the live filter object hands it.
class TestHost : public IHostAdapter {
public:
    bool CheckAbort() override { return false; }
    void UpdateProgress(double) override {}
    int GetBytesPerChannel() override { return 1; }
    IntRect GetDocumentArea() override { return {}; }
    IntRect GetLayerArea() override { return {}; }
    IntRect GetSelectionBoundingBox() override { return {}; }
    bool MaskExists() override { return false; }
    ZkResult ReadMaskPixels(IntRect const&, ZkImageBuffer&) override { return kZkFailed; }
    ZkResult ReadScaledInputPixels(ZkImageBuffer&, Vector2<int> const&, Interpolation) override {
        return kZkFailed;
    }
    ZkResult WriteOutputPixels(ZkImageBuffer const&) override { return kZkFailed; }
    PixelOrganization GetInputOrganization(std::shared_ptr<ZkImageBuffer>) override {
        return PixelOrganization(kColorSpaceRGB, 3, false);
    }
    bool AutoSelecting() override { return false; }
    bool ApplyingInNewLayer() override { return false; }
    int GetCurrentFile() override { return -1; }
    int GetRandomSeed(int) const override { return 0; }
    bool isStandAlone() override { return true; }
    QWidget* GetHostWindow() override { return window; }
    void SetFilterDialog(QObject const* dialog) override { registeredDialog = dialog; }
    // Copies the components and counts the calls.
    void ConvertColor(ColorSpace, short const* in, ColorSpace, short* out) override;

    QWidget* window = nullptr;
    QObject const* registeredDialog = nullptr;
    int colorConversions = 0;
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
// host. The shared data folder (VELMO_DATA_DIR) is the given one, or a fresh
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
    TestHost host;
    GeneralFilter* live = nullptr;

private:
    QTemporaryDir emptyShared;
    std::optional<ScopedEnvironment> sharedFolder;
};

}  // namespace velmo::test
