#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <utility>

#include "film/FilmFilters.h"
#include "framework/FilterParameters.h"
#include "framework/support/LiveFilterKit.h"
#include "pipelines/LookBuilders.h"
#include "settings/XMLSettingReader.h"

// The factory looks of the source tree as a render gets them.
namespace pipelines_test {

// The source tree's shared data folder; empty when VELMO_SOURCE_DIR names none.
inline QString SourceDataFolder() {
    QString const source = QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
    return source.isEmpty() ? QString() : source + QStringLiteral("/data");
}

// Calls look(name, kind, parameters) for every factory look: the live
// filter's defaults with the stored setting over them, while the live filter
// of its kind names the factory folder its layer pictures come from. Returns
// the number of looks.
inline int EachFactoryLook(
    std::function<void(QString const&, int, FilterParameters const&)> const& look) {
    RegisterFilmFilters();
    int count = 0;
    for (auto const& [folder, kind] : {std::pair{QStringLiteral("ColorFilm"), 2},
                                       std::pair{QStringLiteral("BlackAndWhite"), 0}}) {
        framework_test::LiveFilterScope live(SourceDataFolder(), kind);
        QDir const dir(SourceDataFolder() + QStringLiteral("/Tarnwick/Velmo/") + folder);
        for (QString const& file : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files)) {
            FilterParametersMap current, stored;
            if (live.live->GetCurrentParameters(current) != 0 ||
                !XMLSettingReader().ReadSettingsFromFile(dir.filePath(file), stored)) {
                continue;
            }
            for (auto entry = stored.map.cbegin(); entry != stored.map.cend(); ++entry) {
                current.map.insert(entry.key(), *entry);
            }
            look(folder + QLatin1Char('/') + QFileInfo(file).completeBaseName(), kind,
                 FilterParameters(current));
            ++count;
        }
    }
    return count;
}

// The look a render of this kind with this record makes, its picture-layer
// lists filled as the setup stage fills them.
template <class T>
FilmLook<T> FactoryLook(int kind, RenderRecord<T> const& record, SharedParameters<T>& lists) {
    FilmLook<T> look = kind == 0 ? BlackAndWhiteLook(record) : VelmoLook(record, lists);
    for (auto const& [layers, text] : look.layerLists) {
        layers->SetValueWithText(text);
        layers->ReadImages();
    }
    return look;
}

}  // namespace pipelines_test
