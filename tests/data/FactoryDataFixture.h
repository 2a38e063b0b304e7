#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <optional>

#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/support/LiveFilterKit.h"

namespace data_test {

// The shared data folder of the source tree.
inline QString SourceDataFolder() {
    return qEnvironmentVariable("VELMO_SOURCE_DIR") + QStringLiteral("/data");
}

inline QString FactoryFolder(QString const& filterName) {
    return SourceDataFolder() + QStringLiteral("/Tarnwick/Velmo/") + filterName;
}

inline QString TexturesFolder() {
    return SourceDataFolder() + QStringLiteral("/Tarnwick/Velmo/Textures");
}

// A live Velmo filter object over the source tree's data folder, with the
// vocabularies of all three film filters registered.
class FactoryData : public testing::Test {
protected:
    void SetUp() override {
        RegisterFilmFilters();
        live.emplace(SourceDataFolder(), 2);
        for (int kind : {0, 1}) GeneralFilter::CreateFilter(kind);
    }

    std::optional<framework_test::LiveFilterScope> live;
};

}  // namespace data_test
