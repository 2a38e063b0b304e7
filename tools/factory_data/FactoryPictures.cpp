/*
 * Ties the picture file names to their painters in one table and fills the folder from it. A new
 * picture needs only a new row; one whose row is taken out disappears at the next run, because the
 * old PNG files are removed before painting starts.
 */
#include "FactoryPictures.h"

#include <QDir>
#include <QSaveFile>

#include "PicturePainters.h"

std::vector<FactoryPicture> const& FactoryPictures() {
    using namespace picture_painters;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Rows without a third value get false for blendedByQt.
    static std::vector<FactoryPicture> const pictures = {
        {"AmberLeak.png", AmberLeak},
        {"SunburnLeak.png", SunburnLeak},
        {"EdgeLeak.png", EdgeLeak},
        {"PeeledEdge.png", PeeledEdge},
        {"ScallopEdge.png", ScallopEdge},
        {"BurntEdge.png", BurntEdge},
        {"NegativeCarrier.png", NegativeCarrier},
        {"FilmCodeEdge.png", FilmCodeEdge, true},
        {"Viewfinder.png", Viewfinder, true},
        {"DustAndHairs.png", DustAndHairs, true},
        {"CoffeeStains.png", CoffeeStains},
        {"GrungeEdges.png", GrungeEdges},
        {"CrumpledPaper.png", CrumpledPaper},
    };
    return pictures;
}

bool WriteFactoryPictures(QString const& folder, QString& error) {
    QDir const dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        error = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return false;
    }
    for (QString const& old : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        if (!QFile::remove(dir.filePath(old))) {
            error = QStringLiteral("%1: cannot be removed").arg(dir.filePath(old));
            return false;
        }
    }
    for (FactoryPicture const& picture : FactoryPictures()) {
        QString const path = dir.filePath(QString::fromLatin1(picture.fileName));
        QSaveFile file(path);
        // The order counts: nothing is painted unless the file opens, and only commit puts the
        // finished picture at path. PNG is lossless, so the 9 bears on file size and time, not on
        // pixels.
        if (!file.open(QIODevice::WriteOnly) || !picture.paint().save(&file, "PNG", 9) ||
            !file.commit()) {
            error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
    }
    return true;
}
