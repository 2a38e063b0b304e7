/*
 * Switches off layers whose pictures cannot be used and tells the user about it. LayerPictureCheck
 * looks through each layer list it is given: a bad name is found at once, a bad file by a check
 * that answers later through SwitchOff. Both ways pass Tell, which stops repeats, into a
 * MissingLayerPictureReport, which gathers pictures for one box. texts holds the latest text of
 * each key, so a late answer changes the current list and not an old one.
 */
#include "panels/MissingLayerPictures.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/PlainMessageBox.h"
#include "panels/MessageBoxTitle.h"

namespace {

// A box stays on the screen however many pictures a look names.
constexpr int kMostLines = 20;

// The words of one box for every picture switched off at once.
QString SwitchedOffText(QList<std::pair<QString, LayerPictureFault> > const& pictures) {
    QStringList lines;
    for (auto const& [name, fault] : pictures) {
        // 25 pictures give 20 lines and "... and 5 more."; exactly 20 give no such line.
        if (lines.size() == kMostLines) {
            lines << QCoreApplication::translate("LeftOutLayerPictures", "... and %1 more.")
                         .arg(pictures.size() - kMostLines);
            break;
        }
        lines << SwitchedOffLayerText(name, fault, MessageBoxTitle());
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void MissingLayerPictureReport::Later(QString const& fileName, LayerPictureFault fault) {
    for (auto const& known : std::as_const(waiting)) {
        if (known.first == fileName) return;
    }
    waiting.append({fileName, fault});
    // The first picture alone starts the timer; others that come before the event loop runs it
    // join the same box. The control is the timer's context, so nothing fires once it is gone.
    if (waiting.size() == 1) QTimer::singleShot(0, control, [this] { Now(); });
}

void MissingLayerPictureReport::Now() {
    // Emptied before anything is told, so a picture that comes in meanwhile counts as the first
    // again and starts a new timer.
    auto const pictures = std::exchange(waiting, {});
    if (report) {
        for (auto const& picture : pictures) report(control, picture.first);
        return;
    }
    // One box names every picture switched off at once. Other boxes (a photo
    // that cannot be opened) may be open: this one waits for its turn rather
    // than hide them. The control may be gone by then, and its window with it.
    TellInTurn([control = QPointer<QWidget>(control), pictures] {
        return control ? MakeMissingLayerPicturesBox(control, pictures) : nullptr;
    });
}

std::unique_ptr<QMessageBox> MakeMissingLayerPictureBox(QWidget* parent, QString const& fileName,
                                                        LayerPictureFault fault) {
    return MakeMissingLayerPicturesBox(parent, {{fileName, fault}});
}

std::unique_ptr<QMessageBox> MakeMissingLayerPicturesBox(
    QWidget* parent, QList<std::pair<QString, LayerPictureFault> > const& pictures) {
    return MakePlainMessageBox(parent, QMessageBox::NoIcon, MessageBoxTitle(),
                               SwitchedOffText(pictures), QMessageBox::Close);
}

LayerPictureCheck::LayerPictureCheck(QWidget* window, QVector<int> keys)
    : QObject(window), keys(std::move(keys)), report(window) {}

void LayerPictureCheck::SetValueWithKey(int key, QVariant value) {
    if (!keys.contains(key)) return;
    QString const given = value.toString();
    MultipleLayers layers;
    layers.SetValueWithText(given);
    // Stored before the checks start, because SwitchOff works from this entry.
    texts.insert(key, given);
    bool switchedOff = false;
    QStringList checked;
    for (int i = 0; i < layers.Count(); ++i) {
        SingleLayer& layer = *layers.GetLayer(i);
        if (!layer.IsVisible()) continue;
        QString const name = layer.GetFilename();
        LayerPictureFault const fault = LayerPictureNameFaultOf(layers.GetBaseFolder(), name);
        if (fault == LayerPictureFault::kNone) {
            // Several layers may use one picture; one check is enough, as SwitchOff goes by name.
            if (checked.contains(name)) continue;
            checked << name;
            CheckLayerPictureFully(this, layers.GetBaseFolder(), name,
                                   [this, key, given, name](LayerPictureFault full) {
                                       if (full != LayerPictureFault::kNone)
                                           SwitchOff(key, given, name, full);
                                   });
            continue;
        }
        layer.SetVisible(false);
        switchedOff = true;
        Tell(key, given, name, fault);
    }
    if (switchedOff) {
        // The value is sent back only if a layer was switched off. Coming round again it meets
        // those layers as invisible and skips them, so the exchange ends.
        texts.insert(key, layers.GetValueAsText());
        emit ValueChanged(key, layers.GetValueAsText());
    }
}

void LayerPictureCheck::SwitchOff(int key, QString const& given, QString const& fileName,
                                  LayerPictureFault fault) {
    MultipleLayers layers;
    layers.SetValueWithText(texts.value(key));
    // False when the list no longer has a visible layer with this picture: the answer is out of
    // date.
    if (!layers.SwitchOff(fileName)) return;
    Tell(key, given, fileName, fault);
    texts.insert(key, layers.GetValueAsText());
    emit ValueChanged(key, layers.GetValueAsText());
}

void LayerPictureCheck::Tell(int key, QString const& given, QString const& fileName,
                             LayerPictureFault fault) {
    // The given text is part of the mark, so the same list set twice tells once, while a changed
    // list tells again. Name and text go into one arg call, so a %4 inside a file name is left
    // alone.
    QString const what =
        QStringLiteral("%1\n%2\n%3\n%4").arg(key).arg(int(fault)).arg(fileName, given);
    if (told.contains(what)) return;
    // A session meets few looks; a flood of them is not kept for ever.
    if (told.size() >= 1024) told.clear();
    told.insert(what);
    report.Later(fileName, fault);
}
