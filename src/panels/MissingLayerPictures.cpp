#include "panels/MissingLayerPictures.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "effects/MultipleLayers.h"
#include "framework/PlainMessageBox.h"
#include "panels/MessageBoxTitle.h"

namespace {

QString SwitchedOffTranslated(char const* text) {
    return QCoreApplication::translate("LayerCompositionControl", text);
}

QString SwitchedOffText(QString const& fileName, LayerPictureFault fault) {
    switch (fault) {
        case LayerPictureFault::kRefused:
            return SwitchedOffTranslated(
                       "Layer file [%1] lies outside %2's data folders. Disabling this layer.")
                .arg(fileName, MessageBoxTitle());
        case LayerPictureFault::kUnreadable:
            return SwitchedOffTranslated(
                       "Layer file [%1] cannot be read as a picture. Disabling this layer.")
                .arg(fileName);
        default:
            return SwitchedOffTranslated("Layer file [%1] does not exist. Disabling this layer.")
                .arg(fileName);
    }
}

}  // namespace

void MissingLayerPictureReport::Later(QString const& fileName, LayerPictureFault fault) {
    for (auto const& known : std::as_const(waiting)) {
        if (known.first == fileName) return;
    }
    waiting.append({fileName, fault});
    if (waiting.size() == 1) QTimer::singleShot(0, control, [this] { Now(); });
}

void MissingLayerPictureReport::Now() {
    auto const pictures = std::exchange(waiting, {});
    for (auto const& [name, fault] : pictures) {
        if (report) {
            report(control, name);
            continue;
        }
        // Other boxes (a photo that cannot be opened) may be open: this one
        // waits for its turn rather than hide them. The control may be gone
        // by then, and its window with it.
        TellInTurn([control = QPointer<QWidget>(control), name = name, fault = fault] {
            return control ? MakeMissingLayerPictureBox(control, name, fault) : nullptr;
        });
    }
}

std::unique_ptr<QMessageBox> MakeMissingLayerPictureBox(QWidget* parent, QString const& fileName,
                                                        LayerPictureFault fault) {
    return MakePlainMessageBox(parent, QMessageBox::NoIcon, MessageBoxTitle(),
                               SwitchedOffText(fileName, fault), QMessageBox::Close);
}

LayerPictureCheck::LayerPictureCheck(QWidget* window, QVector<int> keys)
    : QObject(window), keys(std::move(keys)), report(window) {}

void LayerPictureCheck::SetValueWithKey(int key, QVariant value) {
    if (!keys.contains(key)) return;
    MultipleLayers layers;
    layers.SetValueWithText(value.toString());
    bool switchedOff = false;
    for (int i = 0; i < layers.Count(); ++i) {
        SingleLayer& layer = *layers.GetLayer(i);
        if (!layer.IsVisible()) continue;
        LayerPictureFault const fault =
            LayerPictureFaultOf(layers.GetBaseFolder(), layer.GetFilename());
        if (fault == LayerPictureFault::kNone) continue;
        layer.SetVisible(false);
        switchedOff = true;
        report.Later(layer.GetFilename(), fault);
    }
    if (switchedOff) emit ValueChanged(key, layers.GetValueAsText());
}
