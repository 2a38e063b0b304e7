#pragma once

#include <QObject>
#include <QUrl>

// Opens the program's web pages (help pages, news, the services' pages and
// links) in the user's browser, for every part of the program that asks Qt
// to open an address. Qt's own opener only tells whether the desktop's opener
// started: xdg-open starts even when no browser is installed, then fails, and
// nobody hears of it. This one watches the opener and reports a failure in a
// message box. Installed for http and https while it lives. GUI thread only.
class BrowserLauncher : public QObject {
    Q_OBJECT

public:
    explicit BrowserLauncher(QObject* parent = nullptr);
    ~BrowserLauncher() override;

public slots:
    void Open(QUrl const& address);

private:
    // Queued: Qt calls the handler with its handlers' lock held.
    void Report(QUrl const& address);
};
