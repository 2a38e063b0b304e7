#pragma once

#include <QLineEdit>
#include <QSet>
#include <QString>

// The editable zoom entry of the filter dialog's tool bar: takes digits, the
// full stop and the editing keys, reads a percentage when the user is done and
// shows the preview's zoom as the preview reports it.
class ZoomLineEdit : public QLineEdit {
    Q_OBJECT

public:
    ZoomLineEdit();

    double ZoomFactor() const { return zoomFactor; }

signals:
    void NewZoomLevel(double zoom);

public slots:
    // Reads the text as a percentage: the zoom it names, clamped into
    // 0.01..32, or the current zoom when it is no number.
    void textModified();
    void newZoomValue(double zoom);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static bool IsUndoOrRedo(QKeyEvent const* event);

    double zoomFactor = 1.0;
    QSet<unsigned short> acceptedKeys;
    QString lastText;
};
