#pragma once

#include <QString>

// The product's names as the framework needs them. The application object
// is the one source of the product's identity and registers itself here; the
// framework cannot reach it directly because it lies in a higher layer.
class IProductIdentity {
public:
    virtual ~IProductIdentity() = default;
    // The company's name as people read it; may be translated.
    virtual QString GetCompanyName() const = 0;
    // The company's name where it names folders and the settings store:
    // never translated, so that a translation cannot move the user's data.
    virtual QString GetCompanyFolderName() const { return GetCompanyName(); }
    // The product's name, never translated.
    virtual QString GetProductName() const = 0;
    virtual QString GetProductFolderName() const = 0;
    // Kind 0 "Black and White Film", 1 "Color Film", 2 the product, else "Unknown".
    virtual QString GetLocalizedFilterName(int kind) const = 0;
    virtual QString GetFactoryDefaultSettingName() const = 0;
    // The address of the maker's news feed; empty when the product has none.
    virtual QString GetMessageFeedLink() const { return {}; }
    // Register and unregister the compiled-in product resources.
    virtual void InitProductSpecificResources() = 0;
    virtual void CleanupProductSpecificResources() = 0;
};

// Not owned; null unregisters.
void SetProductIdentity(IProductIdentity* identity);
// The registered identity; throws std::logic_error when none is registered.
IProductIdentity& ProductIdentity();
// The registered identity, or null.
IProductIdentity* RegisteredProductIdentity();
// The registered product's name; the application's while none is registered.
QString RegisteredProductName();
