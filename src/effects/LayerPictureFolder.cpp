/*
 * Decides which file a layer's picture name may stand for. Relative names are resolved against the
 * base folder and must stay in it; absolute ones must lie in the factory or user product folder or
 * have been chosen by the user. The chosen paths are the shared state, kept behind a mutex. An
 * empty result means no path, and callers must test for it.
 */
#include "effects/LayerPictureFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <mutex>

#include "framework/GeneralFilter.h"
#include "platform/DataFolders.h"

namespace {

// The one place that asks the live filter object for its folder.
QString FactorySettingsFolder() {
    return pGenFilter ? pGenFilter->GetFactorySettingsFolderPath() : QString();
}

// The user's data folder with the company and product folders; never made
// here, as render threads ask.
QString UserProductFolder() {
    QString const base = platform::UserApplicationDataPath();
    if (!pGenFilter || base.isEmpty()) return {};
    return QDir::cleanPath(base + QLatin1Char('/') + pGenFilter->GetProductSubpath());
}

// The added slash makes the match end at a folder boundary: "/a/Tex" does not contain
// "/a/Textures/x.png".
bool Inside(QString const& folder, QString const& path) {
    return !folder.isEmpty() && path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// Pictures the user chose, as clean absolute paths; render threads read them.
struct ChosenPictures {
    std::mutex lock;
    QSet<QString> paths;
};

ChosenPictures& Chosen() {
    static ChosenPictures chosen;
    return chosen;
}

// Matches the exact text, so path must already be cleaned the way AllowChosenLayerPicture cleans
// it.
bool IsChosen(QString const& path) {
    ChosenPictures& chosen = Chosen();
    std::lock_guard const held(chosen.lock);
    return chosen.paths.contains(path);
}

}  // namespace

QString FactoryTexturesFolder() {
    QString const factory = FactorySettingsFolder();
    return factory.isEmpty() ? QString() : factory + QStringLiteral("/Textures/");
}

QString LayerPicturePath(QString const& baseFolder, QString const& fileName) {
    if (fileName.isEmpty()) return {};
    if (!QDir::isRelativePath(fileName)) {
        QString const path = QDir::cleanPath(fileName);
        bool const allowed = Inside(FactorySettingsFolder(), path) ||
                             Inside(UserProductFolder(), path) || IsChosen(path);
        return allowed ? path : QString();
    }
    if (baseFolder.isEmpty()) return {};
    QString const folder = QDir::cleanPath(baseFolder);
    // Cleaning resolves ".." before the test: "../c.png" in "/a/b" becomes "/a/c.png" and is
    // refused.
    QString const path = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    return path.startsWith(folder + QLatin1Char('/')) ? path : QString();
}

bool LayerPictureReadable(QString const& baseFolder, QString const& fileName) {
    QString const path = LayerPicturePath(baseFolder, fileName);
    if (path.isEmpty()) return false;
    QFileInfo const file(path);
    return file.isFile() && file.isReadable();
}

void AllowChosenLayerPicture(QString const& path) {
    // A relative path has no fixed meaning without a base folder, so it is not recorded.
    if (QDir::isRelativePath(path)) return;
    ChosenPictures& chosen = Chosen();
    std::lock_guard const held(chosen.lock);
    chosen.paths.insert(QDir::cleanPath(path));
}
