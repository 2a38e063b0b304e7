#include "panels/FitTabTitles.h"

#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace {

// The least room, in pixels, a tab keeps beside its title, both sides together.
constexpr int kNarrowestTitleRoom = 8;
// The smallest type, in points, the titles shrink to.
constexpr double kSmallestTitlePoints = 8.0;

// The tab bar's own style with less room beside each title.
class TitleRoomStyle : public QProxyStyle {
public:
    explicit TitleRoomStyle(int room) : room(room) {}

    int pixelMetric(PixelMetric metric, QStyleOption const* option,
                    QWidget const* widget) const override {
        if (metric == PM_TabBarTabHSpace) return room;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int const room;
};

}  // namespace

void FitTabTitles(QTabWidget* tabs) {
    QTabBar* const bar = tabs->tabBar();
    int const width = tabs->maximumWidth();
    int const count = bar->count();
    // The type the area's style sheet gives the titles counts from here on.
    bar->ensurePolished();
    if (count == 0 || bar->sizeHint().width() <= width) return;

    // A tab is as wide as its title plus this room.
    int const usualRoom = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    double points = bar->font().pointSizeF();
    int room = usualRoom;
    for (;;) {
        int const excess = bar->sizeHint().width() - width;
        room = std::min(usualRoom, usualRoom - (excess + count - 1) / count);
        if (room >= kNarrowestTitleRoom || points - 1.0 < kSmallestTitlePoints) break;
        points -= 1.0;
        bar->setStyleSheet(QStringLiteral("QTabBar { font-size: %1pt; }").arg(points));
        bar->ensurePolished();
    }
    auto* const style = new TitleRoomStyle(std::max(room, kNarrowestTitleRoom));
    // The bar owns its style and takes it down with itself.
    style->setParent(bar);
    bar->setStyle(style);
}
