#pragma once

#include <QProxyStyle>

// The style of the tool bar's combo boxes: the platform's own, with combo
// boxes 15 pixels narrower so the zoom and split choosers sit tightly.
class ToolBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    ToolBarStyle();

    QSize sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                           QWidget const* widget) const override;
};
