/*
 * Finds the valid setting files of a factory folder, puts them in display order and renders
 * previews from parameter sets. For a row of previews, NeutralBase gives the common start,
 * MergeSettingFile reads one look over a copy of it, and RenderPreview takes the result. The copy
 * matters: MergeSettingFile changes the map it is given, so reusing one map would carry values
 * from one look into the next.
 */
#include "FactoryLooks.h"

#include <QDir>
#include <algorithm>

#include "framework/Filter.h"
#include "framework/ZkProcess.h"
#include "settings/XMLSettingReader.h"

QStringList LookStripOrder(QString const& category) {
    if (category == QLatin1String("Film")) {
        return {"Bypass",  "Desaturated", "Faded",       "Yellowed", "Teal",
                "Velvet",  "Oldachrome",  "Flash SX-70", "2 Strip",  "Ultra Contrast",
                "Emerald", "Overexposed", "Flash Blue",  "Inflamed"};
    }
    if (category == QLatin1String("Mood")) {
        return {"Crisp",  "Crunchy",    "Fine Grain",   "Gritty",     "Pushed",  "Glamour",
                "Dreamy", "Cheap Lens", "Plastic Lens", "Light Leak", "Sunburn", "Enlargement"};
    }
    if (category == QLatin1String("Frame")) {
        return {"Vignette",  "Coffee",   "Peeled",   "Viewfinder", "Dirty",   "Film Code", "Grunge",
                "Telescope", "Portrait", "Negative", "Crumpled",   "Scallop", "Burn"};
    }
    return {};
}

namespace {

// Top level first, then the strips in their order, then other categories.
int CategoryRank(QString const& category) {
    if (category.isEmpty()) return 0;
    static QStringList const strips = {"Film", "Mood", "Frame"};
    int const strip = strips.indexOf(category);
    // Film, Mood and Frame get 1, 2 and 3. Other categories share 4, and the sort then tells them
    // apart by their names.
    return strip >= 0 ? 1 + strip : 4;
}

int PlaceInStrip(FactoryLook const& look) {
    int const place = LookStripOrder(look.category).indexOf(look.name);
    // The fallback only has to exceed the last place of the longest strip. In Film, "Teal" gets 4
    // and an unlisted look 1000; in a category without a strip every look gets 1000, so the look
    // names decide.
    return place >= 0 ? place : 1000;
}

}  // namespace

QList<FactoryLook> ListFactoryLooks(QString const& folder, QString const& filterName) {
    QList<FactoryLook> looks;
    QDir const dir(folder);
    for (QString const& file : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name)) {
        FactoryLook look;
        look.path = dir.absoluteFilePath(file);
        QString description;
        // A file that fails validation for this filter is left out without an error, so the list
        // can be shorter than the folder, or empty.
        if (XMLSettingReader().ValidateSettingInFile(look.path, filterName, look.name,
                                                     look.category, description)) {
            looks.append(look);
        }
    }
    // Stable, so looks with equal category and name keep the file name order of the listing.
    std::stable_sort(looks.begin(), looks.end(), [](FactoryLook const& a, FactoryLook const& b) {
        int const ra = CategoryRank(a.category), rb = CategoryRank(b.category);
        if (ra != rb) return ra < rb;
        if (a.category != b.category) return a.category < b.category;
        int const pa = PlaceInStrip(a), pb = PlaceInStrip(b);
        if (pa != pb) return pa < pb;
        return a.name < b.name;
    });
    return looks;
}

bool MergeSettingFile(QString const& path, FilterParametersMap& base) {
    return XMLSettingReader().ReadSettingsFromFile(path, base);
}

FilterParametersMap NeutralBase(Filter& filter, QString const& folder) {
    FilterParameters defaults;
    filter.InitializeParameters(defaults);
    for (FactoryLook const& look : ListFactoryLooks(folder, filter.GetInternalFilterName())) {
        // The category must be empty as well, or a look called "Neutral" inside a category would
        // be taken for the default. Without a match the registered defaults are returned
        // unchanged.
        if (look.category.isEmpty() && look.name == QLatin1String("Neutral")) {
            MergeSettingFile(look.path, defaults);
        }
    }
    return defaults;
}

ZkResult RenderPreview(std::shared_ptr<Filter> const& filter, FilterParametersMap const& parameters,
                       std::shared_ptr<ZkImageBuffer> const& input, IntRect const& fullRect,
                       double scale, std::shared_ptr<ZkImageBuffer> const& output) {
    // Designated initializers must follow the order in which the fields are declared. The three
    // rectangles stay at full size: for a photo of 3000 x 2000 at scale 0.1 the buffers cover 300
    // x 200, the rectangles still 3000 x 2000. The seed is fixed, so it brings no difference
    // between two renderings of a look.
    ZkProcess::ProcessConfiguration configuration{
        .filter = filter,
        .scale = scale,
        .parameters = parameters,
        .organization = PixelOrganization(kColorSpaceRGB, 3, false),
        .layerRect = fullRect,
        .selectionRect = fullRect,
        .documentRect = fullRect,
        .seed = 1234,
        .renderMode = 4,
        .input = input,
        .output = output};
    return ZkProcess::ProcessImage(configuration);
}
