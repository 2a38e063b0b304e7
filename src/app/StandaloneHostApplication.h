#pragma once

#include <QString>
#include <exception>

#include "app/BaseGraphicsApplication.h"
#include "host/StandaloneHostAdapter.h"

class MainWindow;

// The application when the program is its own host: owns the host adapter for
// its whole life and passes photos the desktop asks it to open to the main
// window.
class StandaloneHostApplication : public BaseGraphicsApplication {
    Q_OBJECT

public:
    StandaloneHostApplication(int& argc, char** argv);

    bool event(QEvent* event) override;
    // No exception crosses an event handler: Qt cannot go on from one, and
    // ended the program mid-way (under a memory limit, at the box that told
    // a photo's refusal). What failed is told, and the program goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    StandaloneHostAdapter hostAdapter;
    // Not owned; null until the program sets it. File-open events go to it.
    MainWindow* mainWindow = nullptr;

public slots:
    // The assertion handler's way onto this thread from another one.
    void ZkAssertFailed(QString fileName, uint lineNumber, QString function, void* result);

private:
    // Set while the box telling a failure is made: a failure of the box's
    // own is written to the standard error alone.
    bool tellingAFailure = false;
};

// A start-up failure with the message to show; the program shows it and ends.
class StandaloneHostApplicationInitException : public std::exception {
public:
    explicit StandaloneHostApplicationInitException(QString message)
        : message(std::move(message)), text(this->message.toUtf8()) {}
    char const* what() const noexcept override { return text.constData(); }

    QString message;

private:
    QByteArray text;
};
