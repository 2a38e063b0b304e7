#include "effects/layers/LayerPictureFaultWords.h"

#include <QCoreApplication>
#include <iterator>

namespace {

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
    {LayerPictureFault::kUnreadable,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures",
                       "'%1': layer file [%2] cannot be read as a picture."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] cannot be read as a picture. Disabling this layer.")},
    {LayerPictureFault::kMissing,
     QT_TRANSLATE_NOOP("LeftOutLayerPictures", "'%1': layer file [%2] does not exist."),
     QT_TRANSLATE_NOOP("LayerCompositionControl",
                       "Layer file [%1] does not exist. Disabling this layer.")},
};

FaultWords const& WordsFor(LayerPictureFault fault) {
    for (FaultWords const& words : kFaultWords) {
        if (words.fault == fault) return words;
    }
    return kFaultWords[std::size(kFaultWords) - 1];
}

}  // namespace

QString LeftOutLayerLine(QString const& photo, QString const& fileName, LayerPictureFault fault,
                         QString const& product) {
    QString const text =
        QCoreApplication::translate("LeftOutLayerPictures", WordsFor(fault).leftOut);
    // One arg call, so that a marker inside a name is left as it is.
    return fault == LayerPictureFault::kRefused ? text.arg(photo, fileName, product)
                                                : text.arg(photo, fileName);
}

QString SwitchedOffLayerText(QString const& fileName, LayerPictureFault fault,
                             QString const& product) {
    QString const text =
        QCoreApplication::translate("LayerCompositionControl", WordsFor(fault).switchedOff);
    return fault == LayerPictureFault::kRefused ? text.arg(fileName, product) : text.arg(fileName);
}
