#include "sharing/FacebookSignInView.h"

#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>

// The page becomes this view's child before its profile does, so the page is
// deleted first: a profile must outlive its pages.
FacebookSignInView::FacebookSignInView(QWidget* parent) : QWebEngineView(parent) {
    auto* const profile = new QWebEngineProfile;
    setPage(new QWebEnginePage(profile, this));
    profile->setParent(this);
}

FacebookSignInView::~FacebookSignInView() = default;

bool FacebookSignInView::IsAvailable() {
    QString const platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}
