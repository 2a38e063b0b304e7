#pragma once

#include <QScrollArea>

// A page of the filter dialog's tab area: a scroll area around the page's
// controls.
class TabWidget : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;
};
