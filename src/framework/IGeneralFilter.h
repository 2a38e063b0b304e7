#pragma once

#include <QObject>
#include <QString>

#include "framework/FilterParameters.h"
#include "imaging/Vector2.h"

// The live filter object as the application shell sees it. An object is never
// deleted through this interface: DeleteGeneralFilter frees it.
class IGeneralFilter {
public:
    // 0 accepted, 1 cancelled, -1 failed, -108 out of memory.
    virtual int RunUserInterface() = 0;
    // Renders the host's current photo; the render engine's result code.
    virtual int Render() = 0;
    // Why the last Render failed, in words its user is told, where the render
    // gave them; else empty.
    virtual QString WhyRenderFailed() const { return {}; }
    virtual int UseTheseParameters(FilterParametersMap const& map) = 0;
    virtual int GetCurrentParameters(FilterParametersMap& out) = 0;
    virtual int GetCurrentParametersAsString(QString& text) = 0;
    virtual int GetParametersFromString(FilterParametersMap& out, QString const& text) = 0;
    virtual QString GetFilterName() = 0;
    virtual QString GetFilterUniqueIdentifier() = 0;
    // Neither folder includes the filter's internal name; empty when missing.
    virtual QString GetFactorySettingsFolderPath() = 0;
    virtual QString GetUserSettingsFolderPath() = 0;
    virtual bool DrawsOutside() = 0;
    virtual bool SupportsAutoSelecting() = 0;
    virtual bool SupportsCMYK() = 0;
    virtual bool SupportsGrayscale() = 0;
    virtual Vector2<int> GetMinimumSelectionSize() = 0;
    virtual bool RequiresShape() = 0;
    virtual bool RequiresExplicitSelection() = 0;
    virtual int GetOutputLayerSupport() const = 0;

protected:
    ~IGeneralFilter() = default;
};

Q_DECLARE_INTERFACE(IGeneralFilter, "IGeneralFilter")
