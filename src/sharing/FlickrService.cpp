/*
 * Turns stored settings into credentials and addresses, and reports what is still missing.
 * FlickrSetupText loads both afresh on each call, gathers empty credentials and refused addresses
 * in one list, and leaves the wording to ServiceSetupText.
 */
#include "sharing/FlickrService.h"

#include <QCoreApplication>
#include <QSettings>

#include "platform/ServiceAddress.h"
#include "sharing/ServiceSetup.h"

FlickrCredentials FlickrCredentials::FromSettings() {
    QSettings settings;
    settings.beginGroup(FLICKR_GROUP);
    // The values fill the members in their declared order; a setting that was never stored gives
    // an empty string, which counts as not filled in.
    return {settings.value(FLICKR_API_KEY_STR).toString(),
            settings.value(FLICKR_SHARED_SECRET_STR).toString(),
            settings.value(FLICKR_GROUP_ID_STR).toString()};
}

FlickrEndpoints FlickrEndpoints::FromSettings() {
    auto const address = [](QString const& key, char const* defaultAddress) {
        return ServiceAddressSetting(FLICKR_GROUP, key, QString::fromLatin1(defaultAddress));
    };
    // The order must match the members of FlickrEndpoints: all four are QUrl, so a swap would
    // still compile and send calls to the wrong address.
    return {address(FLICKR_REST_ADDRESS_STR, "https://api.flickr.com/services/rest/"),
            address(FLICKR_AUTHORIZATION_ADDRESS_STR, "https://www.flickr.com/services/auth/"),
            address(FLICKR_UPLOAD_ADDRESS_STR, "https://up.flickr.com/services/upload/"),
            address(FLICKR_REPLACE_ADDRESS_STR, "https://up.flickr.com/services/replace/")};
}

QString FlickrSetupText() {
    FlickrCredentials const credentials = FlickrCredentials::FromSettings();
    FlickrEndpoints const endpoints = FlickrEndpoints::FromSettings();
    QList<MissingSetting> missing;
    if (credentials.apiKey.isEmpty()) missing.append({FLICKR_API_KEY_STR, {}});
    if (credentials.sharedSecret.isEmpty()) missing.append({FLICKR_SHARED_SECRET_STR, {}});
    std::pair<QString, QUrl> const addresses[] = {
        {FLICKR_REST_ADDRESS_STR, endpoints.rest},
        {FLICKR_AUTHORIZATION_ADDRESS_STR, endpoints.authorization},
        {FLICKR_UPLOAD_ADDRESS_STR, endpoints.upload},
        {FLICKR_REPLACE_ADDRESS_STR, endpoints.replace}};
    for (auto const& [key, address] : addresses) {
        // All four addresses are tested here, while a call through QtFlickr tests just the one it
        // will use.
        if (!IsAllowedServiceAddress(address)) missing.append(InsecureAddress(key));
    }
    // An empty group id does not stop the service from being used, so it is handed over apart from
    // the missing settings.
    QString const optional =
        credentials.groupId.isEmpty()
            ? QCoreApplication::translate(
                  "ServiceSetup", "Optional: %1, the group whose pool your photos may join.")
                  .arg(FLICKR_GROUP_ID_STR)
            : QString();
    return ServiceSetupText(QStringLiteral("Flickr"), FLICKR_GROUP, missing, optional);
}
