/*
 * Ties a registered filter to the host's photo and to one set of current parameters. Makers
 * registered by kind supply the filter, and a separate factory supplies its dialog, so both must
 * be registered before an object is created or its dialog is run. Parameter sets arrive through
 * ParametersWith, which resolves a stored setting and holds the values to their ranges before
 * SetParameters takes them over. Render hands those parameters and the host's areas to ZkProcess.
 * The constructor also publishes the object in pGenFilter, through which the colour hook finds the
 * host.
 */
#include "framework/GeneralFilter.h"

#include <QDialog>
#include <QDir>
#include <QMap>
#include <QtDebug>
#include <new>
#include <stdexcept>

#include "framework/IHostAdapter.h"
#include "framework/LocaleMapText.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/ProductIdentity.h"
#include "framework/SettingFilePath.h"
#include "framework/SettingsXml.h"
#include "framework/ZkProcess.h"
#include "imaging/ZkColor.h"
#include "platform/DataFolders.h"

GeneralFilter* pGenFilter = nullptr;

namespace {

// A function-local static is built on first use, so registration works whatever order the static
// objects of other source files are initialised in.
QMap<int, GeneralFilter::FilterMaker>& FilterMakers() {
    static QMap<int, GeneralFilter::FilterMaker> makers;
    return makers;
}

GeneralFilter::FilterDialogMaker& DialogMaker() {
    static GeneralFilter::FilterDialogMaker maker;
    return maker;
}

// A set that names a stored setting instead of carrying parameters.
bool IsStoredSettingReference(FilterParametersMap const& set) {
    // The size counts too: the three keys alone, or with two or more others, are merged as
    // ordinary parameters instead of being looked up as a file.
    return set.map.size() == 4 && set.map.contains("SEca"_key) && set.map.contains("SEus"_key) &&
           set.map.contains("SEna"_key);
}

}  // namespace

GeneralFilter::GeneralFilter(IHostAdapter* host, int kind) : host(host) {
    ProductIdentity().InitProductSpecificResources();
    pGenFilter = this;
    ZkColor::fnConvertColor = GeneralFilterConvertColor;
    try {
        // Published first: registering a film filter asks the live object
        // for the factory settings folder.
        filter = CreateFilter(kind);
        if (!filter) throw std::invalid_argument("No filter of this kind is registered.");
        filter->InitializeParameters(currentParameters);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the published
        // pointer and the product resources are undone here before the exception goes on.
        pGenFilter = nullptr;
        ProductIdentity().CleanupProductSpecificResources();
        throw;
    }
}

GeneralFilter::~GeneralFilter() {
    // Only the object that is still published clears the pointer; if a later one has taken its
    // place, that one stays reachable.
    if (pGenFilter == this) pGenFilter = nullptr;
    // The registered identity may be null at this point, and the cleanup is then skipped.
    if (IProductIdentity* const identity = RegisteredProductIdentity()) {
        identity->CleanupProductSpecificResources();
    }
}

int GeneralFilter::RunUserInterface() {
    try {
        std::shared_ptr<IFilterDialog> const dialog =
            CreateFilterDialog(host ? host->GetHostWindow() : nullptr, filter->filterKind);
        if (!dialog) {
            qWarning("No filter dialog is registered for filter kind %d.", filter->filterKind);
            return -1;
        }
        dialog->Init();
        if (host) host->SetFilterDialog(&dialog->Dialog());
        dialog->Dialog().setVisible(true);
        // A dialog that fails inside its event loop ends its run with the code.
        switch (int const result = dialog->Dialog().exec()) {
            // QDialog's codes swap their meaning here: Accepted (1) is returned as 0 and Rejected
            // (0) as 1. Of the other codes only -108 passes through, so that running out of memory
            // stays distinguishable; the rest become -1.
            case QDialog::Accepted:
                return 0;
            case QDialog::Rejected:
                return 1;
            default:
                return result == -108 ? -108 : -1;
        }
    } catch (std::bad_alloc const&) {
        return -108;
    } catch (...) {
        return -1;
    }
}

int GeneralFilter::Render() {
    ZkProcess::ProcessConfiguration configuration;
    configuration.seed = host->GetRandomSeed(host->GetCurrentFile());
    configuration.documentRect = host->GetDocumentArea();
    configuration.selectionRect = host->GetSelectionBoundingBox();
    configuration.layerRect = host->GetLayerArea();
    configuration.organization = host->GetInputOrganization(nullptr);
    configuration.autoSelecting = host->AutoSelecting();
    configuration.applyingInNewLayer = host->ApplyingInNewLayer();
    configuration.standalone = host->isStandAlone();
    // The adapter fills two roles, since IHostAdapter is itself a ProgressAbortDelegate: source of
    // the photo and receiver of progress and abort requests.
    configuration.host = host;
    configuration.delegate = host;
    configuration.filter = filter;
    configuration.scale = 1.0;
    configuration.multithreaded = true;
    configuration.parameters = currentParameters;
    configuration.renderMode = 0;
    int const result = ZkProcess::ProcessImage(configuration);
    // Copied after every run, whatever its result, so WhyRenderFailed never answers with the text
    // of an earlier render.
    renderFailure = configuration.failure;
    return result;
}

int GeneralFilter::SetParameters(FilterParametersMap const& map) {
    // The merge is done on a copy and moved in only when it succeeded, so a setting that cannot be
    // read leaves the current parameters whole.
    std::optional<FilterParameters> set = ParametersWith(map);
    if (!set) return -1;
    currentParameters = std::move(*set);
    return 0;
}

std::optional<FilterParameters> GeneralFilter::ParametersWith(FilterParametersMap const& map) {
    FilterParametersMap set = map;
    if (IsStoredSettingReference(set)) {
        // Read before the file is, because ReadSettingsFromFile writes into this same set. The
        // flag is put back after the read, so the result records which folder the setting really
        // came from.
        bool const user = set.map.value("SEus"_key).toBool();
        QString const folder = user ? GetUserSettingsFolderPath() : GetFactorySettingsFolderPath();
        ISettingsXml* const xml = SettingsXml();
        // Without its folder a reference would name a file under the root.
        if (folder.isEmpty() || !xml) return std::nullopt;
        QString const path = PathFromCategoryAndName(set.map.value("SEca"_key).toString(),
                                                     set.map.value("SEna"_key).toString(), folder,
                                                     filter->GetInternalFilterName());
        if (!xml->ReadSettingsFromFile(path, set)) return std::nullopt;
        set.map.insert("SEus"_key, user);
    }
    // Whoever hands the set in (a host, a stored set, a look made of stored
    // ones), its numbers reach the renders only within their ranges.
    FilterParameters parameters = currentParameters;
    // Keys missing from the set keep their current values, as the loop starts from a copy of the
    // current parameters and overwrites only what the set carries.
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    for (auto entry = set.map.cbegin(); entry != set.map.cend(); ++entry) {
        // A key registered as a map of locales may arrive as plain text; it is turned into such a
        // map here. Every other value goes through HeldValue.
        bool const localeText = entry->typeId() == QMetaType::QString &&
                                registry.GetTypeForKey(entry.key()) == QMetaType::QVariantMap;
        parameters.SetParameter(entry.key(), localeText
                                                 ? QVariant(LocaleMapFromText(entry->toString()))
                                                 : registry.HeldValue(entry.key(), *entry));
    }
    return parameters;
}

int GeneralFilter::UseTheseParameters(FilterParametersMap const& map) {
    int const result = SetParameters(map);
    // Emitted after the merge, so a directly connected slot already sees the new
    // currentParameters.
    if (result == 0) emit newSettingLoaded();
    return result;
}

int GeneralFilter::GetCurrentParameters(FilterParametersMap& out) {
    out.map = currentParameters.map;
    // The excluded keys are dropped from the caller's copy only; the live parameters keep them.
    for (int const key : ParameterTypeRegistry::single.excludedKeys) out.map.remove(key);
    return 0;
}

int GeneralFilter::GetCurrentParametersAsString(QString& text) {
    if (ISettingsXml* const xml = SettingsXml())
        xml->WriteSettingsToXMLString(text, currentParameters);
    return 0;
}

int GeneralFilter::GetParametersFromString(FilterParametersMap& out, QString const& text) {
    // Parses into the caller's set and leaves currentParameters alone; the set takes effect only
    // when passed to UseTheseParameters or SetParameters.
    if (ISettingsXml* const xml = SettingsXml()) xml->ReadSettingsFromXMLString(text, out);
    return 0;
}

QString GeneralFilter::GetFilterName() {
    return ProductIdentity().GetLocalizedFilterName(filter->filterKind);
}

QString GeneralFilter::GetFilterUniqueIdentifier() {
    return QString::fromLatin1(filter->GetFilterUniqueString());
}

QString GeneralFilter::GetProductSubpath() const {
    IProductIdentity const& identity = ProductIdentity();
    return identity.GetCompanyFolderName() + QLatin1Char('/') + identity.GetProductFolderName();
}

QString GeneralFilter::GetUserSettingsFolderPath() {
    QString const base = platform::UserApplicationDataPath();
    // QDir takes an empty path as the working directory, so without this check the settings folder
    // would be created wherever the program was started.
    if (base.isEmpty()) {
        qWarning(
            "No user data folder: neither XDG_DATA_HOME nor HOME names an absolute folder,"
            " so user settings cannot be kept.");
        return QString();
    }
    QDir const baseFolder(base);
    QString const sub = GetProductSubpath();
    // The user folder is created on demand with its missing parents, and an empty string means
    // that failed. The factory folder below is only looked up, never created.
    if (!baseFolder.exists(sub) && !baseFolder.mkpath(sub)) return QString();
    return QDir(baseFolder.filePath(sub)).absolutePath();
}

QString GeneralFilter::GetFactorySettingsFolderPath() {
    QDir const baseFolder(platform::SharedApplicationDataPath());
    QString const sub = GetProductSubpath();
    if (!baseFolder.exists(sub)) return QString();
    return QDir(baseFolder.filePath(sub)).absolutePath();
}

std::shared_ptr<Filter> GeneralFilter::CreateFilter(int kind) {
    auto const maker = FilterMakers().constFind(kind);
    if (maker == FilterMakers().cend()) return nullptr;
    std::shared_ptr<Filter> made = (*maker)();
    // The kind is set before the parameter types are registered, so the registration can already
    // read it. A maker must return a filter, as the pointer is used unchecked.
    made->filterKind = kind;
    made->RegisterParameterTypes();
    return made;
}

std::shared_ptr<IFilterDialog> GeneralFilter::CreateFilterDialog(QWidget* parent, int kind) {
    // Calling an empty std::function would throw; the null pointer lets RunUserInterface log the
    // cause and return -1.
    if (!DialogMaker()) return nullptr;
    return DialogMaker()(parent, kind);
}

void GeneralFilter::RegisterFilterKind(int kind, FilterMaker maker) {
    FilterMakers().insert(kind, std::move(maker));
}

void GeneralFilter::RegisterFilterDialogFactory(FilterDialogMaker maker) {
    DialogMaker() = std::move(maker);
}

bool GeneralFilter::HasFilterDialogFactory() {
    return static_cast<bool>(DialogMaker());
}

IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int kind) {
    // Render and the colour hook read the photo through the host.
    if (!host) {
        qWarning("The filter of kind %d could not be created: no host adapter was given.", kind);
        return nullptr;
    }
    // No exception leaves this function: whatever the constructor throws is logged and becomes a
    // null result, which the caller has to check.
    try {
        return new GeneralFilter(host, kind);
    } catch (std::exception const& error) {
        qWarning("The filter of kind %d could not be created: %s", kind, error.what());
    } catch (...) {
        qWarning("The filter of kind %d could not be created.", kind);
    }
    return nullptr;
}

void DeleteGeneralFilter(IGeneralFilter* object) {
    if (!object) return;
    // The interface's destructor is protected and not virtual, so the object has to be deleted as
    // its concrete type.
    delete dynamic_cast<GeneralFilter*>(object);
}

void GeneralFilterConvertColor(ColorSpace from, short const* in, ColorSpace to, short* out) {
    // The constructor installs this hook and the destructor leaves it in place, so it can be
    // called when no object is live. Then equal colour spaces copy all four components, and
    // differing ones leave out unchanged.
    GeneralFilter* const live = pGenFilter;
    if (live && live->host) {
        live->host->ConvertColor(from, in, to, out);
    } else if (from == to) {
        std::copy(in, in + 4, out);
    }
}
