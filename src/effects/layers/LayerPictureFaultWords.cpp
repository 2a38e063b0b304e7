/*
 * Builds the translated texts that tell a user why a layer picture was left out, refused or could
 * not be stored. A fault picks its row in one table, which has a wording for a line about a photo
 * and one for a layer being switched off; LeftOutLayerLine and SwitchedOffLayerText then fill the
 * markers that row has. The remaining functions word one case each, most as phrases without a full
 * stop. Names and paths go in through a single arg call, because chained calls would also fill
 * markers inside them.
 */
#include "effects/layers/LayerPictureFaultWords.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>
#include <utility>

#include "effects/layers/LayerPictureDecoder.h"
#include "imaging/budget/DiscBudget.h"
#include "imaging/budget/MemoryRefusal.h"

namespace {

// Both texts are only marked for translation in the table and translated when used, so the context
// named in each mark has to match the one passed to translate. leftOut takes the photo as %1,
// which switchedOff has no place for, so the same detail has a number one lower there.
struct FaultWords {
    LayerPictureFault fault;
    char const* leftOut;
    char const* switchedOff;
};

// The last row serves every fault without a row of its own.
constexpr FaultWords kFaultWords[] = {
    {LayerPictureFault::kRefused,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures",
                       "'%1': layer file [%2] lies outside %3's data folders."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] lies outside %2's data folders. Disabling this layer.")},
    {LayerPictureFault::kTooLarge,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures",
                       "'%1': layer file [%2] is too large for a layer picture: %3."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] is too large for a layer picture: %2. Disabling this "
                       "layer.")},
    {LayerPictureFault::kUnreadable,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures",
                       "'%1': layer file [%2] cannot be read as a picture."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] cannot be read as a picture. Disabling this layer.")},
    // The words a render that meets it ends with (LayerPictureDamagedText),
    // given as a line and as a sentence.
    {LayerPictureFault::kDamaged, QT_TRANSLATE_NOOP("LeftOutLayerPictures", "'%1': %2."),
     QT_TRANSLATE_NOOP("LayerCompositionControl", "%1. Disabling this layer.")},
    {LayerPictureFault::kMemoryShort,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures",
                       "'%1': layer file [%2] could not be read: there is not enough memory."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] could not be read: there is not enough memory. Disabling "
                       "this layer.")},
    {LayerPictureFault::kMissing,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures", "'%1': layer file [%2] does not exist."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] does not exist. Disabling this layer.")},
};

FaultWords const& WordsFor(LayerPictureFault fault) {
    for (FaultWords const& words : kFaultWords) {
        if (words.fault == fault) return words;
    }
    // Reached only by a fault without a row, which then reads as a missing file. A new row
    // therefore goes above the last one, and if its texts need more than the names, both switches
    // below need a case for it.
    return kFaultWords[std::size(kFaultWords) - 1];
}

// The limits a layer picture is held to, in words.
QString Limits() {
    // Throws std::logic_error when no decoder is installed, so wording a too large picture needs
    // one too. The divisions drop the remainder: 2'500'000 pixels read as 2 megapixels. Chained
    // arg calls do here, as they insert only numbers, which hold no marker.
    LayerPictureDecoder::Limits const& limits = InstalledLayerPictureDecoder().limits;
    return QCoreApplication::translate(
               "LeftOutLayerPictures",
               "it may have at most %1 megapixels (%2 if it is neither a JPEG nor a PNG) and "
               "%3 pixels on either side, its file at most %4 MB, a progressive JPEG at most %5 "
               "scans, fewer the larger it is, and an XPM at most %6 colours, none more than its "
               "pixels")
        .arg(limits.pixels / 1'000'000)
        .arg(limits.wholePixels / 1'000'000)
        .arg(limits.side)
        .arg(limits.fileBytes / 1'000'000)
        .arg(limits.scans)
        .arg(limits.colours);
}

// Words that begin a sentence.
QString Sentence(QString words) {
    // An empty string has no first character to change. "layer file [a.png] is damaged" becomes
    // "Layer file [a.png] is damaged".
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

// Why the room on a disc is less than it shows free.
QString DiscShareWords() {
    // The half is fixed in the words, while the amount kept free follows DiscBudget.
    return QCoreApplication::translate("LayerPictures",
                                       "(layer pictures take at most half of a disc's free room, "
                                       "and leave at least %1 free)")
        .arg(MemoryText(DiscBudget::kKeptFree));
}

// A need on a disc and its room, in the units of the memory's words, told
// apart and rounded as a need and a room of memory are.
std::pair<QString, QString> DiscTexts(qint64 need, qint64 room) {
    // First is the need, second the room. A negative count is raised to 0, since as a std::size_t
    // it would turn into a huge number.
    return NeedTexts(std::size_t(std::max<qint64>(need, 0)),
                     std::size_t(std::max<qint64>(room, 0)));
}

}  // namespace

QString LeftOutLayerLine(QString const& photo, QString const& fileName, LayerPictureFault fault,
                         QString const& product) {
    QString const text =
        QCoreApplication::translate("LeftOutLayerPictures", WordsFor(fault).leftOut);
    // One arg call, so that a marker inside a name is left as it is.
    switch (fault) {
        case LayerPictureFault::kRefused:
            return text.arg(photo, fileName, product);
        case LayerPictureFault::kTooLarge:
            return text.arg(photo, fileName, Limits());
        case LayerPictureFault::kDamaged:
            // The damaged text brings the file's name itself: photo p.jpg and file a.png give
            // "'p.jpg': layer file [a.png] is damaged: it cannot be read to its end."
            return text.arg(photo, LayerPictureDamagedText(fileName));
        default:
            return text.arg(photo, fileName);
    }
}

QString SwitchedOffLayerText(QString const& fileName, LayerPictureFault fault,
                             QString const& product) {
    QString const text =
        QCoreApplication::translate("LayerCompositionControl", WordsFor(fault).switchedOff);
    switch (fault) {
        case LayerPictureFault::kRefused:
            return text.arg(fileName, product);
        case LayerPictureFault::kTooLarge:
            return text.arg(fileName, Limits());
        case LayerPictureFault::kDamaged:
            return text.arg(Sentence(LayerPictureDamagedText(fileName)));
        default:
            return text.arg(fileName);
    }
}

QString ChosenLayerPictureTooLargeText(QString const& path) {
    return QCoreApplication::translate(
               "LayerPictures",
               "'%1' cannot be laid over the photo: it is too large for a layer "
               "picture: %2.")
        .arg(path, Limits());
}

QString LayerPictureChangedText(QString const& path) {
    return QCoreApplication::translate(
               "LayerPictures",
               "layer file [%1] changed while it was read; rendering again reads it as it is now")
        .arg(path);
}

QString LayerPictureNoLongerText(QString const& path) {
    return QCoreApplication::translate(
               "LayerPictures",
               "layer file [%1] has changed since it was last read and is no picture now")
        .arg(path);
}

// Starts with a small letter and ends without a stop because one kDamaged row puts it after a
// colon, and both add the stop themselves.
QString LayerPictureDamagedText(QString const& path) {
    return QCoreApplication::translate("LayerPictures",
                                       "layer file [%1] is damaged: it cannot be read to its end")
        .arg(path);
}

QString LayerPictureStoreFailedText(QString const& folder, QString const& reason) {
    // `reason` is left out on this path; the variables' values are shown instead.
    if (folder.isEmpty()) {
        // No cache folder is known: the user sets the variables it is found by.
        auto const value = [](char const* variable) {
            // Unset and empty variables read alike here, both shown as "not set"; another value is
            // quoted so that the user sees what was found.
            QString const set = qEnvironmentVariable(variable);
            return set.isEmpty() ? QCoreApplication::translate("LayerPictures", "not set")
                                 : QStringLiteral("\"%1\"").arg(set);
        };
        return QCoreApplication::translate(
                   "LayerPictures",
                   "the layer pictures that do not fit in memory have no folder to be written "
                   "to: neither XDG_CACHE_HOME (%1) nor HOME (%2) names one; set either to a "
                   "folder of yours, by its full path and other than the root folder")
            .arg(value("XDG_CACHE_HOME"), value("HOME"));
    }
    return QCoreApplication::translate("LayerPictures",
                                       "the layer pictures that do not fit in memory could not be "
                                       "written to %1 (%2)")
        .arg(folder, reason);
}

// Need and room are worded as a pair, so that two close figures do not read the same.
QString LayerPicturesDiscShortText(QString const& folder, qint64 needed, qint64 room) {
    return QCoreApplication::translate(
               "LayerPictures",
               "the layer pictures that do not fit in memory need %1 on the disc of %2, which "
               "can spare only %3 for them %4")
        .arg(DiscTexts(needed, room).first, folder, DiscTexts(needed, room).second,
             DiscShareWords());
}

QString LayerPictureStoreDiscShortText(QString const& folder, qint64 written, qint64 picture,
                                       qint64 room) {
    // Only `picture` and `room` are set against each other, so they are worded as a pair;
    // `written` stands alone and needs its own clamp at 0. The markers follow the sentence, not
    // the parameters: %2 is the room and %4 the picture's need.
    return QCoreApplication::translate(
               "LayerPictures",
               "the disc of %1 can spare only %2 more for the layer pictures that do not fit in "
               "memory, which have taken %3 of it, and the next needs %4 %5")
        .arg(folder, DiscTexts(picture, room).second,
             MemoryText(std::size_t(std::max<qint64>(written, 0))), DiscTexts(picture, room).first,
             DiscShareWords());
}
