#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

#include "effects/LayerPictureFolder.h"

class QMessageBox;
class QWidget;

// Tells the user of layer pictures that cannot be read. This often runs while
// the dialog copies a whole parameter set into its controls; a modal box
// there would run the event loop half-way through the copy, so the user is
// told once the copy is over, each picture once.
class MissingLayerPictureReport {
public:
    // Tells of one picture, with the widget that found it missing.
    using Report = std::function<void(QWidget* control, QString const& fileName)>;

    explicit MissingLayerPictureReport(QWidget* control) : control(control) {}

    // Replaces the message box; null restores it.
    void SetReport(Report report) { this->report = std::move(report); }
    // fault: why the picture is not drawn (not kNone).
    void Later(QString const& fileName, LayerPictureFault fault);

private:
    void Now();

    QWidget* control;
    Report report;
    QList<std::pair<QString, LayerPictureFault> > waiting;
};

// The message box that tells why a layer picture is switched off, built but
// not run.
std::unique_ptr<QMessageBox> MakeMissingLayerPictureBox(QWidget* parent, QString const& fileName,
                                                        LayerPictureFault fault);

// For a window that shows no layer control: keeps the layer lists of the live
// set to pictures that can be read, as the layer control does while it shows
// a list. A visible layer whose picture is missing, refused or no readable
// file is switched off, the list is sent back, and the user is told.
class LayerPictureCheck : public QObject {
    Q_OBJECT

public:
    LayerPictureCheck(QWidget* window, QVector<int> keys);

    MissingLayerPictureReport& Report() { return report; }

signals:
    void ValueChanged(int key, QVariant value);

public slots:
    // Keys other than the layer lists' are ignored.
    void SetValueWithKey(int key, QVariant value);

private:
    QVector<int> keys;
    MissingLayerPictureReport report;
};
