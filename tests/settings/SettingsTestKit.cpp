/*
 * Implements the helpers shared by the settings tests: builders for parameter sets, text views of
 * a tree, and the SettingsTest fixture with its temporary folders. The fixture writes setting
 * files with the program's own XMLSettingWriter, so they have the form that the reader under test
 * expects.
 */
#include "settings/SettingsTestKit.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <QVariantMap>

#include "framework/ParameterTypeRegistry.h"
#include "platform/SystemLocale.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingWriter.h"
#include "support/WaitUntil.h"

namespace settings_test {

void RegisterExampleKeys() {
    ParameterTypeRegistry& registry = ParameterTypeRegistry::single;
    registry.AddParameter(kDensity, QMetaType::Int, 0, "Filter Density");
    registry.AddParameter(kBrightness, QMetaType::Bool, true, "Preserve Brightness");
    registry.AddParameter(kResize, QMetaType::Double, 1.0, "Image Resize");
    registry.AddParameter(kFilmName, QMetaType::QString, QString(), "Film Partial Setting Name");
}

FilterParametersMap NamedSet(QString const& name, QString const& category,
                             QString const& description, QString const& locale) {
    FilterParametersMap set;
    // Name, category and description are separate maps from locale to text, joined only by the
    // same locale key.
    set.map.insert("SEls"_key, QVariantMap{{locale, name}});
    set.map.insert("SElc"_key, QVariantMap{{locale, category}});
    set.map.insert("SEld"_key, QVariantMap{{locale, description}});
    return set;
}

FilterParametersMap Setting(QString const& name, QString const& category, int density,
                            QString const& description) {
    FilterParametersMap set = NamedSet(name, category, description);
    set.map.insert(kDensity, density);
    return set;
}

bool SelectionsMade(SettingsTreeWidget const& tree) {
    // The result is false if the wait ends with a selection still pending, so callers assert it
    // before looking at the current item.
    return velmo::test::WaitUntil([&tree] { return !tree.SelectionPending(); });
}

QStringList Listing(QTreeWidget const& tree) {
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem const* const top = tree.topLevelItem(i);
        // A top-level item without children is listed as a setting, so an empty category would
        // look like one too.
        if (top->childCount() == 0) lines << top->text(0);
        for (int j = 0; j < top->childCount(); ++j) {
            lines << top->text(0) + QLatin1Char('/') + top->child(j)->text(0);
        }
    }
    return lines;
}

QString Shown(QTreeWidgetItem const* item) {
    if (!item) return QStringLiteral("(none)");
    return item->parent() ? item->parent()->text(0) + QLatin1Char('/') + item->text(0)
                          : item->text(0);
}

// The shared folder is made before the live filter scope is given its path. Only the product
// folder is created, not the filter's own folder below it, which the test of a missing factory
// folder relies on. EXPECT is used because ASSERT cannot be used in a constructor.
SettingsTest::SettingsTest() {
    platform::OverrideSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(QDir(shared.path()).mkpath(QStringLiteral("Tarnwick/Velmo")));
    scope.emplace(shared.path());
    RegisterExampleKeys();
}

SettingsTest::~SettingsTest() {
    // Ends the live filter while the locale is still pinned; left to the member destructors, it
    // would go after the override is removed.
    scope.reset();
    platform::OverrideSystemLocale(std::nullopt);
}

QString SettingsTest::FactoryFolder() const {
    return shared.filePath(QStringLiteral("Tarnwick/Velmo/Minimal"));
}

QString SettingsTest::UserFolder() const {
    return dataHome.filePath(QStringLiteral("Tarnwick/Velmo/Minimal"));
}

void SettingsTest::WriteSetting(QString const& folder, QString const& file,
                                FilterParametersMap const& set, QString const& filter) {
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteBytes(folder + QLatin1Char('/') + file, XMLSettingWriter::SettingFileBytes(set, filter));
}

void SettingsTest::WriteBytes(QString const& path, QByteArray const& bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this helper, so the calling test carries on after the failure is
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray SettingsTest::ReadBytes(QString const& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file give the same empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace settings_test
