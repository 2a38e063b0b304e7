// Draws the camera skin of the main working window into a resource folder:
// make_camera_skin RESOURCE_FOLDER.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "CameraBody.h"
#include "CameraKeys.h"
#include "StripTextures.h"

int main(int argc, char** argv) {
    // Text is drawn with the system's fonts, which needs an application but no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList const arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_camera_skin RESOURCE_FOLDER\n");
        return 2;
    }
    QList<NamedPicture> pictures = CameraKeyPictures();
    pictures += StripTextures();
    pictures.append({QStringLiteral("frames/ui_single_image.png"), CameraBody()});
    pictures.append({QStringLiteral("frames/settings.png"), LookStripsBackdrop()});
    QDir const folder(arguments[1]);
    for (NamedPicture const& named : pictures) {
        QString const path = folder.filePath(named.path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !named.picture.save(path, "PNG")) {
            std::fprintf(stderr, "make_camera_skin: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
