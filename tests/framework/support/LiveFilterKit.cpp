/*
 * Sets up and takes down the global state that a live filter object depends on in tests.
 * LiveFilterScope points the shared data folder variable at a folder, registers the product
 * identity and the minimal filter kind, and only then creates the object; its destructor deletes
 * the object before withdrawing the identity. ScopedEnvironment puts a variable back as it was.
 */
#include "framework/support/LiveFilterKit.h"

#include <cstdlib>
#include <stdexcept>

#include "framework/ParameterTypeRegistry.h"
#include "platform/DataFolders.h"

namespace framework_test {

QString TestProductIdentity::GetLocalizedFilterName(int kind) const {
    switch (kind) {
        case 0:
            return QStringLiteral("Black and White Film");
        case 1:
            return QStringLiteral("Color Film");
        case 2:
            return QStringLiteral("Velmo");
        default:
            return QStringLiteral("Unknown");
    }
}

void MinimalFilter::RegisterParameterTypes() {
    ParameterTypeRegistry::single.AddParameter(kOwnKey, QMetaType::Int, 7, "Minimal Value");
    RegisterFrameworkParameterTypes();
}

void RegisterMinimalFilterKind() {
    GeneralFilter::RegisterFilterKind(MinimalFilter::kKind,
                                      [] { return std::make_shared<MinimalFilter>(); });
}

ScopedEnvironment::ScopedEnvironment(char const* name, std::optional<QByteArray> const& value)
    : name(name) {
    // A variable set to an empty value is saved as well, so the destructor can tell it from one
    // that was not set and must be removed again.
    if (qEnvironmentVariableIsSet(name)) saved = qgetenv(name);
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    if (saved) {
        qputenv(name, *saved);
    } else {
        qunsetenv(name);
    }
}

LiveFilterScope::LiveFilterScope(QString const& sharedDataFolder, int kind) {
    QString const shared = sharedDataFolder.isEmpty() ? emptyShared.path() : sharedDataFolder;
    sharedFolder.emplace(platform::kSharedDataFolderVariable, shared.toLocal8Bit());
    SetProductIdentity(&identity);
    RegisterMinimalFilterKind();
    live = static_cast<GeneralFilter*>(CreateGeneralFilter(&host, kind));
    if (!live) {
        // A destructor does not run when its constructor throws, so the pointer to the identity
        // member has to be withdrawn here. The environment variable is restored by its own member.
        SetProductIdentity(nullptr);
        throw std::runtime_error("the live filter object could not be created");
    }
}

LiveFilterScope::~LiveFilterScope() {
    DeleteGeneralFilter(live);
    SetProductIdentity(nullptr);
}

}  // namespace framework_test
