#include "sharing/FacebookSignInView.h"

#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>

FacebookSignInView::FacebookSignInView(QWidget* parent) : QWebEngineView(parent) {
    auto* const profile = new QWebEngineProfile(this);
    setPage(new QWebEnginePage(profile, profile));
}

// The page goes before its profile, which may not outlive it.
FacebookSignInView::~FacebookSignInView() {
    delete page();
}

bool FacebookSignInView::IsAvailable() {
    QString const platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}
