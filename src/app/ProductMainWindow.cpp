/*
 * Adds two run buttons to the main window, each launching its own filter kind, and launches the
 * Velmo kind by itself from the event loop when the window is automated. The inherited states
 * drive the buttons: entering idle shows them, while the dialog and rendering states hide them.
 */
#include "app/ProductMainWindow.h"

#include <QLayout>
#include <QPushButton>

namespace {

constexpr int kVelmoKind = 2;
constexpr int kColorFilmKind = 1;

QPushButton* RunButton(QString const& text, QWidget* parent) {
    auto* const button = new QPushButton(text, parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumWidth(150);
    return button;
}

}  // namespace

ProductMainWindow::ProductMainWindow(StandaloneHostAdapter* adapter) : MainWindow(adapter) {
    runVelmoButton = RunButton(tr("Run Velmo"), centralWidget());
    connect(runVelmoButton, &QPushButton::clicked, this, &ProductMainWindow::OnRunVelmoSelected);
    runColorFilmButton = RunButton(tr("Run Color Film"), centralWidget());
    connect(runColorFilmButton, &QPushButton::clicked, this,
            &ProductMainWindow::OnRunColorFilmSelected);
    if (QLayout* const layout = centralWidget()->layout()) {
        layout->addWidget(runVelmoButton);
        layout->setAlignment(runVelmoButton, Qt::AlignHCenter);
        layout->addWidget(runColorFilmButton);
        layout->setAlignment(runColorFilmButton, Qt::AlignHCenter);
    }
    for (QPushButton* const button : {runVelmoButton, runColorFilmButton}) {
        idleState->assignProperty(button, "visible", true);
        dialogState->assignProperty(button, "visible", false);
        renderingState->assignProperty(button, "visible", false);
    }
    // Queued after the machine's start, so the machine is idle when it runs.
    QTimer::singleShot(0, this, &ProductMainWindow::autorunIfAutomated);
    setAttribute(Qt::WA_DontShowOnScreen);
}

void ProductMainWindow::AddedFilesFromCommandLine() {
    // Replaces the value assigned in the constructor, since entering idle again would otherwise
    // bring the button back. The new value acts on the next entry into the state, so the button is
    // also hidden directly.
    idleState->assignProperty(runVelmoButton, "visible", false);
    runVelmoButton->hide();
    runColorFilmButton->hide();
    MainWindow::AddedFilesFromCommandLine();
}

void ProductMainWindow::autorunIfAutomated() {
    // The flag is read when the timer fires, not during construction, so it can still be set
    // between the two.
    if (automated) launchFilter(kVelmoKind);
}

void ProductMainWindow::OnRunVelmoSelected() {
    launchFilter(kVelmoKind);
}

void ProductMainWindow::OnRunColorFilmSelected() {
    launchFilter(kColorFilmKind);
}

MainWindow* CreateMainWindow(StandaloneHostAdapter* adapter) {
    return new ProductMainWindow(adapter);
}
