#pragma once

#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

// What the host reads and writes of the hidden main window of a filter run:
// the window itself, the user's cancel, the name of the photo being rendered
// and the two progress displays (photos done, progress within a photo).
class IHostWindow {
public:
    virtual ~IHostWindow() = default;
    virtual QWidget* Window() = 0;
    // Set by the window's Cancel button; stays set.
    virtual bool CancelRequested() const = 0;
    virtual QString CurrentFileName() const = 0;
    virtual void SetCurrentFileName(QString const& name) = 0;
    virtual QLabel* FileCountLabel() = 0;
    virtual QProgressBar* FileCountBar() = 0;
    virtual QLabel* ImageLabel() = 0;
    virtual QProgressBar* ImageBar() = 0;
};
