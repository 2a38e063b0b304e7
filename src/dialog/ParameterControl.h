#pragma once

#include <QGraphicsItem>
#include <QVariant>
#include <QVector>
#include <QWidget>

// A widget that edits one or more parameter keys of the live parameter set.
// It talks to the filter dialog only through ValueChanged, SetValueWithKey and
// an AddUndoStep() signal that every concrete class declares itself, and
// never writes the live set. Created without a parent; the dialog's placing
// operations give it one.
class ParameterControl : public QWidget {
    Q_OBJECT

public:
    ParameterControl() : QWidget(nullptr) {}

    virtual QVector<int> GetKeys() const = 0;

signals:
    // The user changed the value of key.
    void ValueChanged(int key, QVariant val);

public slots:
    // Shows the dialog's value of key without reporting it back; keys the
    // control does not edit are ignored.
    virtual void SetValueWithKey(int key, QVariant value) = 0;
};

// A parameter control that can also be an item of the preview scene.
class InPreviewParameterControl : public ParameterControl, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    InPreviewParameterControl() = default;
};
