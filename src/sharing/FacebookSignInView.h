#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

// The embedded browser of the sign-in. Its profile is off the record, so the
// network's cookies and cache stay out of the user's home. It needs a
// display: where none exists the dialog shows a notice in its place.
class FacebookSignInView : public QWebEngineView {
    Q_OBJECT

public:
    explicit FacebookSignInView(QWidget* parent);
    ~FacebookSignInView() override;

    // False on the platforms that draw nowhere (offscreen, minimal).
    static bool IsAvailable();
};
