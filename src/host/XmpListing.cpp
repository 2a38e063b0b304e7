/*
 * Turns an XMP packet into lines of text for a reader. displayPropertyValues parses the packet
 * once, then passes the handle and one growing string to the helpers, so the order of its calls is
 * the order of the lines. A helper that finds nothing appends nothing.
 */
#include "host/XmpListing.h"

#include <exempi/xmpconsts.h>

#include "host/XmpHandles.h"

namespace {

void AddSimple(QString& listing, XmpPtr xmp, char const* ns, char const* name) {
    XmpStringHandle const value(xmp_string_new());
    if (value && xmp_get_property(xmp, ns, name, value.get(), nullptr)) {
        listing += QStringLiteral("%1: %2\n")
                       .arg(QLatin1String(name), QString::fromUtf8(xmp_string_cstr(value.get())));
    }
}

void AddItems(QString& listing, XmpPtr xmp, char const* ns, char const* name,
              QString const& label) {
    XmpStringHandle const value(xmp_string_new());
    // XMP arrays count from 1. The first index without an item ends the loop, so no length is
    // asked for, and a missing array ends it at once.
    for (int index = 1; value && xmp_get_array_item(xmp, ns, name, index, value.get(), nullptr);
         ++index) {
        listing +=
            QStringLiteral("%1: %2\n").arg(label, QString::fromUtf8(xmp_string_cstr(value.get())));
    }
}

// Every title item in the given language ("en", "fr"), with its exact tag.
void AddTitles(QString& listing, XmpPtr xmp, QString const& language) {
    XmpStringHandle const value(xmp_string_new());
    XmpStringHandle const tag(xmp_string_new());
    for (int index = 1;
         value && tag && xmp_get_array_item(xmp, NS_DC, "title", index, value.get(), nullptr);
         ++index) {
        // The path leads to the language qualifier of the item just read, such as
        // title[2]/?xml:lang for the second. An item without one is passed over.
        std::string const qualifier = "title[" + std::to_string(index) + "]/?xml:lang";
        if (!xmp_get_property(xmp, NS_DC, qualifier.c_str(), tag.get(), nullptr)) continue;
        QString const lang = QString::fromUtf8(xmp_string_cstr(tag.get()));
        // The hyphen keeps the match to whole language tags: "en" takes "en", "EN" and "en-GB",
        // but not "eng" or "x-default".
        if (lang.compare(language, Qt::CaseInsensitive) != 0 &&
            !lang.startsWith(language + QLatin1Char('-'), Qt::CaseInsensitive)) {
            continue;
        }
        listing += QStringLiteral("title %1: %2\n")
                       .arg(lang, QString::fromUtf8(xmp_string_cstr(value.get())));
    }
}

}  // namespace

QString displayPropertyValues(std::string const& record) {
    XmpHandle const xmp = ParseXmp(record);
    if (!xmp) return QString();
    QString listing;
    AddSimple(listing, xmp.get(), NS_XAP, "CreatorTool");
    AddSimple(listing, xmp.get(), NS_EXIF, "PixelXDimension");
    AddSimple(listing, xmp.get(), NS_EXIF, "PixelYDimension");
    AddSimple(listing, xmp.get(), NS_TIFF, "Orientation");
    AddItems(listing, xmp.get(), NS_DC, "creator", QStringLiteral("creator"));
    AddItems(listing, xmp.get(), NS_DC, "subject", QStringLiteral("subject"));
    // Each call goes through all titles again, so the English ones come before the French whatever
    // their order in the packet.
    AddTitles(listing, xmp.get(), QStringLiteral("en"));
    AddTitles(listing, xmp.get(), QStringLiteral("fr"));
    AddSimple(listing, xmp.get(), NS_XAP, "MetadataDate");
    return listing;
}
