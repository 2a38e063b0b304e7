#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "framework/FilterParameters.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"

class QTreeWidget;
class QTreeWidgetItem;
class SettingsTreeWidget;

namespace settings_test {

// Keys of the four value types, registered as the Color Film filter does.
inline constexpr int kDensity = "CFfd"_key;     // int
inline constexpr int kBrightness = "CFpb"_key;  // bool
inline constexpr int kResize = "IMrs"_key;      // double
inline constexpr int kFilmName = "PSfi"_key;    // string
void RegisterExampleKeys();

// A set named in one locale, as a setting file holds it.
FilterParametersMap NamedSet(QString const& name, QString const& category = QString(),
                             QString const& description = QString(),
                             QString const& locale = QStringLiteral("en_US"));

// A set named in one locale with the density key set.
FilterParametersMap Setting(QString const& name, QString const& category, int density,
                            QString const& description = QString());

// Runs events until the tree has made the selections asked of it.
bool SelectionsMade(SettingsTreeWidget const& tree);
// The tree as text: top-level settings, and "category/name" inside a category.
QStringList Listing(QTreeWidget const& tree);
// An item as "category/name" or "name"; "(none)" for null.
QString Shown(QTreeWidgetItem const* item);

// A live filter object (internal name "Minimal") whose factory folder lies
// under a temporary shared data folder and whose user folder lies under a
// temporary data home; the example keys registered and the locale pinned
// to en_US.
class SettingsTest : public testing::Test {
protected:
    SettingsTest();
    ~SettingsTest() override;

    QString FactoryFolder() const;  // with the internal filter name
    QString UserFolder() const;
    // Writes a setting file of the live filter (or another) into the folder.
    static void WriteSetting(QString const& folder, QString const& file,
                             FilterParametersMap const& set,
                             QString const& filter = QStringLiteral("Minimal"));
    static void WriteBytes(QString const& path, QByteArray const& bytes);
    static QByteArray ReadBytes(QString const& path);
    FilterParameters& Live() { return scope->live->currentParameters; }

    QTemporaryDir shared;
    QTemporaryDir dataHome;
    framework_test::ScopedEnvironment dataHomeVariable{"XDG_DATA_HOME",
                                                       dataHome.path().toLocal8Bit()};
    std::optional<framework_test::LiveFilterScope> scope;
};

}  // namespace settings_test
