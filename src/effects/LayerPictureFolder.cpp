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
    // An absolute name is a picture the user chose (a double exposure), read where it is.
    if (!fileName.isEmpty() && !QDir::isRelativePath(fileName)) return fileName;
    if (baseFolder.isEmpty() || fileName.isEmpty()) return {};
    QString const folder = QDir::cleanPath(baseFolder);
    QString const path = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    return path.startsWith(folder + QLatin1Char('/')) ? path : QString();
}
