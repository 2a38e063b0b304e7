#include "dialog/ToolBarStyle.h"

ToolBarStyle::ToolBarStyle() : QProxyStyle() {}

QSize ToolBarStyle::sizeFromContents(ContentsType type, QStyleOption const* option,
                                     QSize const& size, QWidget const* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ComboBox) result.setWidth(result.width() - 15);
    return result;
}
