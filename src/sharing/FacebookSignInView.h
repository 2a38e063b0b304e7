#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineView>

class QWebEngineProfile;

// What decides whether the embedded browser can start in this process.
struct SignInViewPlace {
    QString platform;
    bool root = false;
    // QTWEBENGINE_DISABLE_SANDBOX is set, and QTWEBENGINE_CHROMIUM_FLAGS.
    bool disableSandboxSet = false;
    QByteArray chromiumFlags;

    static SignInViewPlace Current();
};

// The embedded browser of the sign-in. Its profile is off the record, so the
// network's cookies and cache stay out of the user's home. It needs a
// display, and it does not run as root inside its sandbox: the engine ends
// the whole program instead. Where it cannot start the dialog shows why.
class FacebookSignInView : public QWebEngineView {
    Q_OBJECT

public:
    explicit FacebookSignInView(QWidget* parent);
    ~FacebookSignInView() override;

    // Why the view cannot start in such a place, in the user's words; empty
    // when it can. As root it starts only when the user turned the engine's
    // sandbox off himself: the program never does.
    static QString Unavailability(SignInViewPlace const& place);
    static QString Unavailability() { return Unavailability(SignInViewPlace::Current()); }
    static bool IsAvailable() { return Unavailability().isEmpty(); }
};
