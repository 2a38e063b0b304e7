#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "framework/Filter.h"
#include "framework/FilterParameters.h"
#include "framework/IFilterDialog.h"
#include "framework/IGeneralFilter.h"
#include "imaging/PixelOrganization.h"

class IHostAdapter;
class QWidget;

// The live filter object of one filter run: owns the filter of the chosen kind
// and the current parameters, keeps the host, runs the filter's dialog, renders
// the host's current photo and exchanges parameter sets with the rest of the
// program. Published in pGenFilter while it exists. GUI thread only.
class GeneralFilter : public QObject, public IGeneralFilter {
    Q_OBJECT
    Q_INTERFACES(IGeneralFilter)

public:
    using FilterMaker = std::function<std::shared_ptr<Filter>()>;
    using FilterDialogMaker =
        std::function<std::shared_ptr<IFilterDialog>(QWidget* parent, int kind)>;

    // Throws when no filter of the kind is registered or the filter cannot be
    // made; then nothing is left pointing at the object.
    GeneralFilter(IHostAdapter* host, int kind);
    ~GeneralFilter() override;

    int RunUserInterface() override;
    int Render() override;
    QString WhyRenderFailed() const override { return renderFailure; }
    // Merges the set into the current parameters, or reads the stored setting
    // the set names (exactly SEca, SEus, SEna and one more key) and merges
    // that. 0 done, -1 when a named setting cannot be read (nothing changed).
    virtual int SetParameters(FilterParametersMap const& map);
    // The current parameters as SetParameters would leave them with the set,
    // left as they are; none where a named setting cannot be read.
    std::optional<FilterParameters> ParametersWith(FilterParametersMap const& map);
    // SetParameters, then newSettingLoaded() when it succeeded.
    int UseTheseParameters(FilterParametersMap const& map) override;
    int GetCurrentParameters(FilterParametersMap& out) override;
    int GetCurrentParametersAsString(QString& text) override;
    int GetParametersFromString(FilterParametersMap& out, QString const& text) override;
    QString GetFilterName() override;
    QString GetFilterUniqueIdentifier() override;
    QString GetFactorySettingsFolderPath() override;
    QString GetUserSettingsFolderPath() override;
    bool DrawsOutside() override { return filter->Draws_Outside(); }
    bool SupportsAutoSelecting() override { return filter->Support_AutoSelecting(); }
    bool SupportsCMYK() override { return filter->Supports_CMYK(); }
    bool SupportsGrayscale() override { return filter->Supports_Grayscale(); }
    Vector2<int> GetMinimumSelectionSize() override { return filter->GetMinimumSelectionSize(); }
    bool RequiresShape() override { return filter->Requires_Shape(); }
    bool RequiresExplicitSelection() override { return filter->Requires_Explicit_Selection(); }
    int GetOutputLayerSupport() const override { return filter->GetOutputLayerSupport(); }

    // Company folder "/" product folder.
    QString GetProductSubpath() const;

    // A new filter of the kind with its parameter types registered (again),
    // or an empty pointer for a kind nobody registered.
    static std::shared_ptr<Filter> CreateFilter(int kind);
    // A new, not yet initialised dialog for a filter of the kind, or an empty
    // pointer when no dialog factory is registered.
    static std::shared_ptr<IFilterDialog> CreateFilterDialog(QWidget* parent, int kind);
    // The layers that define the filters and the dialogs register their
    // makers here by an explicit call at start-up (a maker replaces an
    // earlier one of the same kind).
    static void RegisterFilterKind(int kind, FilterMaker maker);
    static void RegisterFilterDialogFactory(FilterDialogMaker maker);
    static bool HasFilterDialogFactory();

    std::shared_ptr<Filter> filter;
    FilterParameters currentParameters;
    IHostAdapter* host;

signals:
    void newSettingLoaded();

private:
    QString renderFailure;
};

// The live filter object; null while none exists.
extern GeneralFilter* pGenFilter;

// A new live filter object, or null when it cannot be made (the reason is
// written to the log).
IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int kind);
void DeleteGeneralFilter(IGeneralFilter* object);

// The colour hook of ZkColor: the live host's conversion. Without a live
// object only a conversion into the same colour space is done (a copy).
void GeneralFilterConvertColor(ColorSpace from, short const* in, ColorSpace to, short* out);
