#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

#include "effects/layers/LayerPictureFolder.h"

class QMessageBox;
class QWidget;

// Tells the user of layer pictures that cannot be read. This often runs while
// the dialog copies a whole parameter set into its controls; a modal box
// there would run the event loop half-way through the copy, so the user is
// told once the copy is over, each picture once, in one box for all the
// pictures found at once (a look that names many).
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
// The one box that tells why each of these pictures is switched off.
std::unique_ptr<QMessageBox> MakeMissingLayerPicturesBox(
    QWidget* parent, QList<std::pair<QString, LayerPictureFault> > const& pictures);

// For a window that shows no layer control: keeps the layer lists of the live
// set to pictures that can be read, as the layer control does while it shows
// a list. A visible layer whose picture is missing, refused or no readable
// file is switched off, the list is sent back, and the user is told, once
// for each list as it came: an undo or redo that brings the look back
// switches the layer off again without a word.
class LayerPictureCheck : public QObject {
    Q_OBJECT

public:
    LayerPictureCheck(QWidget* window, QVector<int> keys);

    MissingLayerPictureReport& Report() { return report; }

signals:
    void ValueChanged(int key, QVariant value);

public slots:
    // Keys other than the layer lists' are ignored. The pictures are checked
    // here by their names; one too large or damaged is found off the
    // window's thread, which opens no picture, and its layer switched off
    // when that check ends.
    void SetValueWithKey(int key, QVariant value);

private:
    // Switches off the visible layers of the key's list named fileName; the
    // list came as `given`.
    void SwitchOff(int key, QString const& given, QString const& fileName, LayerPictureFault fault);
    // Tells of the picture unless it was told of for the list as given.
    void Tell(int key, QString const& given, QString const& fileName, LayerPictureFault fault);

    QVector<int> keys;
    // What was told: each key, list as given, picture and fault.
    QSet<QString> told;
    // The last text of each key, which a full check that ends later mends.
    QHash<int, QString> texts;
    MissingLayerPictureReport report;
};
