/*
 * Builds the factory content of the shared data folder from a folder of look tables.
 * WriteFactoryData takes the tables one by one: it reads a table, switches the parameter registry
 * to that table's film filter and only then writes the setting files, because keys and defaults
 * are looked up in that registry. The pictures follow once the tables are written. The first
 * failure stops the run and leaves its reason in error.
 */
#include "FactoryData.h"

#include <QDir>

#include "FactoryPictures.h"
#include "LookSettings.h"
#include "LookTable.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterTypeRegistry.h"

QString FactoryDataIdentity::GetLocalizedFilterName(int kind) const {
    switch (kind) {
        case 0:
            return QStringLiteral("Black and White Film");
        case 1:
            return QStringLiteral("Color Film");
        case 2:
            return QStringLiteral("Velmo");
        default:
            return QStringLiteral("Unknown");
    }
}

QString ProductDataFolder(QString const& sharedDataFolder) {
    return sharedDataFolder + QStringLiteral("/Tarnwick/Velmo");
}

bool UseFilmVocabulary(QString const& internalName) {
    for (int kind : {0, 1}) {
        // Emptied before each try, or the keys of kind 0 would still be there when kind 1 is the
        // match. After a false return the registry stays as the last try left it.
        ParameterTypeRegistry::single = ParameterTypeRegistry();
        std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(kind);
        if (filter && filter->GetInternalFilterName() == internalName) return true;
    }
    return false;
}

bool WriteFactoryData(QString const& tablesFolder, QString const& sharedDataFolder,
                      QString& error) {
    QDir const tables(tablesFolder);
    QStringList const names = tables.entryList({QStringLiteral("*.looks")}, QDir::Files);
    if (names.isEmpty()) {
        error = QStringLiteral("%1: no look tables").arg(tablesFolder);
        return false;
    }
    QString const product = ProductDataFolder(sharedDataFolder);
    for (QString const& name : names) {
        LookTable table;
        if (!ReadLookTableFile(tables.filePath(name), table, error)) return false;
        if (!UseFilmVocabulary(table.filterName)) {
            error = QStringLiteral("%1: no film filter is called %2").arg(name, table.filterName);
            return false;
        }
        if (!WriteLookTable(table, product + QLatin1Char('/') + table.filterName, error)) {
            // WriteLookTable may report only a line number, so the table's file name goes in
            // front; ReadLookTableFile adds the path itself.
            error = QStringLiteral("%1: %2").arg(name, error);
            return false;
        }
    }
    return WriteFactoryPictures(product + QStringLiteral("/Textures"), error);
}
