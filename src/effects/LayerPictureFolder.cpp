#include "effects/LayerPictureFolder.h"

#include <QDir>

#include "framework/GeneralFilter.h"

namespace {

// The one place that asks the live filter object for its folder.
QString FactorySettingsFolder() {
    return pGenFilter ? pGenFilter->GetFactorySettingsFolderPath() : QString();
}

}  // namespace

QString FactoryTexturesFolder() {
    QString const factory = FactorySettingsFolder();
    return factory.isEmpty() ? QString() : factory + QStringLiteral("/Textures/");
}

QString LayerPicturePath(QString const& baseFolder, QString const& fileName) {
    if (baseFolder.isEmpty() || fileName.isEmpty() || !QDir::isRelativePath(fileName)) return {};
    QString const folder = QDir::cleanPath(baseFolder);
    QString const path = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    return path.startsWith(folder + QLatin1Char('/')) ? path : QString();
}
