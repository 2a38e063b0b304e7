#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <array>

class IHostAdapter;
class QMouseEvent;
class QWidget;
class SingleImageFramer;
class myPushButton;

// The camera body of a frameless window: the skin painted over the whole
// window, its fifteen skinned buttons, the openings in which the window shows
// its batch strip, preview and look strips, and the window's own moving (drag
// the camera), resizing (the grip at the lower right), maximising and
// restoring (remembered under "WindowsState") and photo drops. It follows
// the window's events through an event filter, so any dialog can wear it.
class CameraWindow : public QObject {
    Q_OBJECT

public:
    // The buttons in the order they are made.
    enum Button {
        SaveToDisk,
        Flickr,
        Facebook,
        Random,
        DoubleExposure,
        Exit,
        AddPhotos,
        RemovePhotos,
        PreviousPhoto,
        NextPhoto,
        Help,
        SelectAll,
        News,
        SizeToggle,
        ResizeGrip,
        kButtonCount
    };

    // Root key of the settings store: bool, true while maximised.
    static QString const s_WindowsStateKey;
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 630;

    // Reads the remembered state and puts the framer on the window.
    explicit CameraWindow(QWidget* window);
    ~CameraWindow() override;

    // Makes the buttons (in Button order, the window their parent) and hands
    // them to the framer; sets the window's minimum size.
    void CreateButtons();
    myPushButton* GetButton(Button button) const { return buttons[button]; }
    SingleImageFramer* Framer() const { return framer; }

    // The widgets shown through the camera's openings (any may be null):
    // the preview and the batch strip lie under the camera picture, the look
    // strips above it.
    void SetOpenings(QWidget* batchStrip, QWidget* preview, QWidget* lookStrips);

    // Photos dropped on the window go to this queue; drops are off without one.
    void AcceptPhotoDrops(IHostAdapter* host);

    bool IsMaximised() const { return maximised; }

public slots:
    void toggleSize();
    void CheckResize();
    // Queues the JPEG files named, then the photos below the folders named.
    void processAddedUrls(QList<QUrl> const& urls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitFramer();
    void PlaceOpenings();
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease();
    void ShowGripTip(QPoint position, QPoint globalPosition);
    bool OnGrip(QPoint position) const;
    QRect AvailableScreenArea() const;
    bool StartSystemMove();

    QWidget* const window;
    SingleImageFramer* framer;
    std::array<myPushButton*, kButtonCount> buttons{};
    QPointer<QWidget> batchStrip;
    QPointer<QWidget> preview;
    QPointer<QWidget> lookStrips;
    IHostAdapter* host = nullptr;

    QPoint pressCursorPosition;
    QPoint pressWindowPosition;
    bool dragging = false;
    // Whether this drag has asked the window system to move the window.
    bool systemMoveAsked = false;
    bool resizing = false;
    double widthRatio = 1.0;
    double heightRatio = 1.0;
    bool maximised = false;
    QRect normalGeometry;
    QTimer resizeTimer;
    QSize wantedSize;
    QElapsedTimer lastResizeTime;
};
