#include "sharing/FlickrService.h"

#include <QSettings>

#include "platform/ServiceAddress.h"

FlickrCredentials FlickrCredentials::FromSettings() {
    QSettings settings;
    settings.beginGroup(FLICKR_GROUP);
    return {settings.value(FLICKR_API_KEY_STR).toString(),
            settings.value(FLICKR_SHARED_SECRET_STR).toString(),
            settings.value(FLICKR_GROUP_ID_STR).toString()};
}

FlickrEndpoints FlickrEndpoints::FromSettings() {
    auto const address = [](QString const& key, char const* defaultAddress) {
        return ServiceAddressSetting(FLICKR_GROUP, key, QString::fromLatin1(defaultAddress));
    };
    return {address(FLICKR_REST_ADDRESS_STR, "https://api.flickr.com/services/rest/"),
            address(FLICKR_AUTHORIZATION_ADDRESS_STR, "https://www.flickr.com/services/auth/"),
            address(FLICKR_UPLOAD_ADDRESS_STR, "https://up.flickr.com/services/upload/"),
            address(FLICKR_REPLACE_ADDRESS_STR, "https://up.flickr.com/services/replace/")};
}
