#pragma once

#include <QProgressBar>
#include <QString>

// A progress bar with a caption drawn over its left end.
class myProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

    QString caption;

protected:
    void paintEvent(QPaintEvent* event) override;
};
