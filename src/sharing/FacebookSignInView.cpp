#include "sharing/FacebookSignInView.h"

#include <unistd.h>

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

SignInViewPlace SignInViewPlace::Current() {
    return {QGuiApplication::platformName(), geteuid() == 0,
            qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")};
}

QString FacebookSignInView::Unavailability(SignInViewPlace const& place) {
    // The engine takes the variable being set, whatever its value, as the
    // sandbox turned off.
    bool const sandboxOff =
        place.disableSandboxSet || place.chromiumFlags.split(' ').contains("--no-sandbox");
    if (place.root && !sandboxOff) {
        return tr(
            "The sign-in page cannot open while the program runs as root (the "
            "administrator): its embedded browser would end the program. Start the "
            "program as a normal user to sign in here, or press Ctrl+M to sign in with "
            "your web browser.");
    }
    if (place.platform == u"offscreen" || place.platform == u"minimal") {
        return tr("Signing in needs a display: press Ctrl+M to sign in with your web browser.");
    }
    return QString();
}
