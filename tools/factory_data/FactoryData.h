#pragma once

#include <QString>

#include "framework/ProductIdentity.h"

// The product's names as the application object gives them, for the programs
// beside it that write or read its data folder.
class FactoryDataIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductName() const override { return QStringLiteral("Velmo"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int kind) const override;
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override {}
    void CleanupProductSpecificResources() override {}
};

// The product's folder inside a shared data folder: <shared>/Tarnwick/Velmo.
QString ProductDataFolder(QString const& sharedDataFolder);

// Makes the registry hold the vocabulary of the film filter with this internal
// name, and nothing else, so that a look naming another filter's key is
// refused. False when no film filter has that name. RegisterFilmFilters must
// have run.
bool UseFilmVocabulary(QString const& internalName);

// Writes the shared data folder's factory content: the settings of every look
// table in the tables folder ("*.looks") into the folder of its filter, and
// the layer pictures into "Textures". A product identity and a live filter
// object must exist.
bool WriteFactoryData(QString const& tablesFolder, QString const& sharedDataFolder, QString& error);
