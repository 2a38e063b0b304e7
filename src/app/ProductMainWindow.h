#pragma once

#include "app/MainWindow.h"

// This product's main window: never shown on screen, it starts the Velmo
// look as soon as the event loop runs, so the user only meets the filter
// dialog. Its run buttons matter only where the window is shown.
class ProductMainWindow : public MainWindow {
    Q_OBJECT

public:
    explicit ProductMainWindow(StandaloneHostAdapter* adapter);

    void AddedFilesFromCommandLine() override;

private slots:
    void OnRunVelmoSelected();
    void autorunIfAutomated();
    void OnRunColorFilmSelected();

private:
    QPushButton* runColorFilmButton = nullptr;
    QPushButton* runVelmoButton = nullptr;
};

// The product's main window for the adapter; the caller deletes it.
MainWindow* CreateMainWindow(StandaloneHostAdapter* adapter);
