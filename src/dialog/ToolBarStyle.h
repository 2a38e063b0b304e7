#pragma once

#include <QProxyStyle>

// The style of the tool bar's combo boxes: the platform's own, with combo
// boxes up to 15 pixels narrower so the zoom and split choosers sit tightly.
// The narrowing takes only room the style leaves beside the contents: where
// the style is already tight it never cuts a chooser's text or icon.
class ToolBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over the given style (which it then owns), else over the default one.
    explicit ToolBarStyle(QStyle* base = nullptr);

    QSize sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                           QWidget const* widget) const override;
};
