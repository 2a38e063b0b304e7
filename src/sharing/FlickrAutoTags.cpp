/*
 * Walks a fixed table of three look strips, each with the key of its on switch, the key of its
 * name and a tag format; the table's order is the order of the tags.
 */
#include "sharing/FlickrAutoTags.h"

#include "framework/ParameterKey.h"

QString AutomaticTagText(QString const& productName, FilterParametersMap const& parameters) {
    struct Strip {
        int enabled;
        int name;
        char const* format;
    };
    // The Mood strip's keys carry the word Lens.
    static Strip const strips[] = {{"CBfi"_key, "PSfi"_key, " \"%1 Film\""},
                                   {"CBln"_key, "PSln"_key, " \"%1 Mood\""},
                                   {"CBfr"_key, "PSfr"_key, " \"%1 Frame\""}};
    FilterParameters const set(parameters);
    QString text = productName;
    for (Strip const& strip : strips) {
        if (set.GetParameter<bool>(strip.enabled)) {
            // With product "Pro" and only the film strip on, named "Warm", the text becomes: Pro
            // "Warm Film".
            text += QString::fromLatin1(strip.format).arg(set.GetParameter<QString>(strip.name));
        }
    }
    return text;
}
