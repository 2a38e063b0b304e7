#include "panels/MissingLayerPictures.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "effects/LayerPictureFolder.h"
#include "effects/MultipleLayers.h"
#include "framework/PlainMessageBox.h"
#include "panels/MessageBoxTitle.h"

void MissingLayerPictureReport::Later(QString const& fileName) {
    if (waiting.contains(fileName)) return;
    waiting << fileName;
    if (waiting.size() == 1) QTimer::singleShot(0, control, [this] { Now(); });
}

void MissingLayerPictureReport::Now() {
    QStringList const names = std::exchange(waiting, {});
    for (QString const& name : names) {
        if (report)
            report(control, name);
        else
            MakeMissingLayerPictureBox(control, name)->exec();
    }
}

std::unique_ptr<QMessageBox> MakeMissingLayerPictureBox(QWidget* parent, QString const& fileName) {
    QString const message =
        QCoreApplication::translate("LayerCompositionControl",
                                    "Layer file [%1] does not exist. Disabling this layer.")
            .arg(fileName);
    return MakePlainMessageBox(parent, QMessageBox::NoIcon, MessageBoxTitle(), message,
                               QMessageBox::Close);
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
        if (!layer.IsVisible() || LayerPictureReadable(layers.GetBaseFolder(), layer.GetFilename()))
            continue;
        layer.SetVisible(false);
        switchedOff = true;
        report.Later(layer.GetFilename());
    }
    if (switchedOff) emit ValueChanged(key, layers.GetValueAsText());
}
