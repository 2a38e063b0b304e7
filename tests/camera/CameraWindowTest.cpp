/*
 * Drives a real CameraWindow on a shown frameless dialog and checks its button places, dragging,
 * grip resizing, maximising, tool tips and photo drops. The fixture clears the settings, and each
 * test then calls Build, which puts the camera on the dialog, fills its openings and shows it.
 * Mouse, tool tip and drop events are sent straight to the dialog, so the camera has to work out
 * from the point alone what was hit. Points are read from the camera's framer and buttons, and
 * most go stale once the window changes size. Two results outlive an event: the maximised state in
 * QSettings and the photos queued in the host.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "camera/CameraWindow.h"
#include "camera/SingleImageFramer.h"
#include "camera/myPushButton.h"
#include "dialog/DialogTestKit.h"
#include "host/PhotoIntake.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace {

// The look strips' stand-in: their backdrop over three coloured strips, with
// their arrows and switches, laid out as the strips lay them out.
class LookStripsStandIn : public QWidget {
public:
    explicit LookStripsStandIn(QWidget* parent) : QWidget(parent) {
        // Each pass appends left arrow, right arrow and switch, so group g has its arrows at 3g
        // and 3g + 1 and its switch at 3g + 2.
        for (int top : {12, 355, 698}) {
            buttons.append(new myPushButton(this, "settings_left", "", {24, top + 20}, false));
            buttons.append(new myPushButton(this, "settings_right", "", {57, top + 20}, false));
            buttons.append(new myPushButton(this, "setting_switch", "", {299, top}, true));
        }
        // Index 5 is 3 * 1 + 2, the switch of the second group, so the pictures show one switch on
        // beside two that are off.
        buttons[5]->setChecked(true);
    }

    QList<myPushButton*> buttons;

protected:
    void resizeEvent(QResizeEvent*) override {
        QSize const natural(389, 1059);
        // The skin keeps its proportions, so only one side may fill the widget. At 389 by 530 the
        // scaled skin is 194 by 530, s is about 0.499 and yOff is 1; the button at skin (299, 698)
        // lands at (149, 349).
        QSize const scaled = natural.scaled(size(), Qt::KeepAspectRatio);
        double const s = static_cast<double>(scaled.width()) / natural.width();
        int const yOff = (height() - scaled.height()) / 2 + 1;
        for (myPushButton* button : buttons) {
            QPoint const skin = button->SkinPosition();
            button->Reposition({qRound(skin.x() * s), qRound(skin.y() * s) + yOff}, s);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QImage const backdrop(QStringLiteral(":/frames/settings.png"));
        QImage const scaled =
            backdrop.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // This scale comes from the picture's own width while resizeEvent uses the fixed 389 by
        // 1059, so buttons and backdrop stay aligned only as long as the picture has that size.
        double const s = static_cast<double>(scaled.width()) / backdrop.width();
        int const yOff = (height() - scaled.height()) / 2 + 1;
        QPainter painter(this);
        QColor const strips[] = {QColor(0x8a, 0x6a, 0x40), QColor(0x40, 0x6a, 0x8a),
                                 QColor(0x5a, 0x8a, 0x40)};
        int const tops[] = {69, 412, 754};
        // The strips are filled before the backdrop is drawn, so they show only where the backdrop
        // is transparent. Drawn afterwards, they would cover the frame around the openings.
        for (int group = 0; group < 3; ++group) {
            painter.fillRect(QRectF(14 * s, tops[group] * s + yOff, 370 * s, 282 * s),
                             strips[group]);
        }
        painter.drawImage(0, yOff, scaled);
    }
};

// Where this file is absent QPixmap loads nothing and the preview stays blank; the checks here
// look at geometry and state, not at the photo's pixels.
QString const kPhoto = QStringLiteral("/usr/share/backgrounds/mate/nature/Aqua.jpg");

// A frameless dialog wearing the camera, its openings filled as the main
// working window fills them.
class CameraWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // A "WindowsState" left by an earlier test would open the next camera maximised, so the
        // settings are emptied before each one.
        QSettings().clear();
        // Without a frame, pos() and geometry().topLeft() agree and geometry() is the whole
        // window, which lets the tests compare it exactly with the screen's rectangle.
        window =
            std::make_unique<QDialog>(nullptr, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    }

    // Kept apart from SetUp so that a test can write settings before the camera is made, as the
    // one that opens maximised does.
    void Build(QSize size = QSize(1050, 725)) {
        camera = new CameraWindow(window.get());
        camera->CreateButtons();
        auto* preview = new QLabel(window.get());
        preview->setScaledContents(true);
        preview->setPixmap(QPixmap(kPhoto));
        auto* batch = new QListWidget(window.get());
        batch->setViewMode(QListView::IconMode);
        batch->setFlow(QListView::LeftToRight);
        batch->setWrapping(false);
        batch->setIconSize(QSize(96, 64));
        batch->setStyleSheet("QListView {background-image: url(:/icons/thumbnail-bg-tile.png);}");
        for (char const* name : {"Aqua", "Dune", "Garden", "Storm"}) {
            QPixmap const photo(
                QStringLiteral("/usr/share/backgrounds/mate/nature/%1.jpg").arg(name));
            batch->addItem(new QListWidgetItem(
                QIcon(photo.scaled(96, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)), ""));
        }
        looks = new LookStripsStandIn(window.get());
        camera->SetOpenings(batch, preview, looks);
        camera->AcceptPhotoDrops(&host);
        window->resize(size);
        window->move(100, 80);
        window->show();
        // A failed ASSERT returns from Build only; the test that called it still runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Sends a mouse event to the window at a point of the window.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton) {
        // The global point is worked out at the time of sending. After the window has moved, the
        // same window point stands for another place on the screen.
        QPoint const global = window->mapToGlobal(at);
        // Follows Qt's convention: a move names no button of its own but lists those held, and a
        // release lists what is still held afterwards, which is why callers pass Qt::NoButton with
        // a release.
        QMouseEvent event(type, at, global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        // Sent directly, the event skips Qt's search for the child under the pointer, and its
        // handling is over when this returns, so callers can check results at once.
        QApplication::sendEvent(window.get(), &event);
    }

    // A point of the painted body, clear of buttons and openings.
    QPoint OnBody() const { return camera->Framer()->fromOriginalToCurrent({100, 700}); }

    // The grip moves with the window's size, so tests take this point once before pressing and
    // measure later moves from that copy.
    QPoint GripPoint() const {
        return camera->GetButton(CameraWindow::ResizeGrip)->geometry().center();
    }

    // A missing key reads as false, so cleared settings count as not maximised.
    static bool StoredMaximised() { return QSettings().value("WindowsState", false).toBool(); }

    // A picture of the window with every button in its ordinary look.
    void Grab(QString const& name) {
        QList<myPushButton*> buttons = looks->buttons;
        for (int button = 0; button < CameraWindow::kButtonCount; ++button) {
            buttons.append(camera->GetButton(static_cast<CameraWindow::Button>(button)));
        }
        // The loop relies on flash() bringing the count down with each call; otherwise it would
        // never end.
        for (myPushButton* button : buttons) {
            while (button->FlashCount() > 0) button->flash();
        }
        // Lets pending layout and paint events run first, so that the picture shows the window as
        // last resized.
        QApplication::processEvents();
        window->grab().save(velmo::test::OutputPath(name));
    }

    // Declared before the window and therefore destroyed after it, so the address given to
    // AcceptPhotoDrops stays valid for as long as the window lives.
    StandaloneHostAdapter host;
    std::unique_ptr<QDialog> window;
    CameraWindow* camera = nullptr;
    LookStripsStandIn* looks = nullptr;
};

TEST_F(CameraWindowTest, ButtonsSitAtTheirSkinPlacesAtEverySize) {
    Build();
    struct Place {
        CameraWindow::Button button;
        QRect geometry;
    };
    // At half the picture's size: skin positions halved (halves rounded up),
    // the output buttons' offsets halved, pictures halved.
    QList<Place> const places = {
        {CameraWindow::SaveToDisk, QRect(655, 465, 85, 60)},
        {CameraWindow::Flickr, QRect(655, 535, 85, 60)},
        {CameraWindow::Facebook, QRect(655, 605, 85, 60)},
        {CameraWindow::Random, QRect(655, 241, 85, 60)},
        {CameraWindow::DoubleExposure, QRect(655, 306, 85, 60)},
        {CameraWindow::Exit, QRect(956, 145, 59, 59)},
        {CameraWindow::AddPhotos, QRect(457, 122, 30, 30)},
        {CameraWindow::RemovePhotos, QRect(457, 182, 30, 30)},
        {CameraWindow::PreviousPhoto, QRect(428, 152, 30, 30)},
        {CameraWindow::NextPhoto, QRect(487, 152, 30, 30)},
        {CameraWindow::Help, QRect(850, 157, 35, 35)},
        {CameraWindow::SelectAll, QRect(449, 143, 47, 47)},
        {CameraWindow::News, QRect(567, 90, 35, 35)},
        {CameraWindow::SizeToggle, QRect(900, 157, 35, 35)},
        {CameraWindow::ResizeGrip, QRect(1005, 682, 28, 28)},
    };
    for (Place const& place : places) {
        EXPECT_EQ(camera->GetButton(place.button)->geometry(), place.geometry) << place.button;
    }
    EXPECT_EQ(camera->GetButton(CameraWindow::Exit)->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(camera->GetButton(CameraWindow::Help)->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(window->minimumSize(), QSize(800, 630));

    // Wider: everything right of the column band moves by the extra width.
    window->resize(1600, 725);
    QApplication::processEvents();
    // The window grew by 1600 - 1050 = 550 pixels: 655 + 550 = 1205 here and 1005 + 550 = 1555 for
    // the grip. The height is unchanged, and so are both y values.
    EXPECT_EQ(camera->GetButton(CameraWindow::SaveToDisk)->pos(), QPoint(1205, 465));
    EXPECT_EQ(camera->GetButton(CameraWindow::ResizeGrip)->pos(), QPoint(1555, 682));
    // A QRect made from two points includes its bottom right corner, so the expected preview is
    // one pixel wider and higher than the difference between the mapped points.
    EXPECT_EQ(camera->Framer()->CurrentPreviewRect(),
              QRect(camera->Framer()->fromOriginalToCurrent({210, 500}),
                    camera->Framer()->fromOriginalToCurrent({1275, 1343})));
}

TEST_F(CameraWindowTest, WindowPicturesAtTwoSizes) {
    Build(QSize(1200, 829));
    camera->GetButton(CameraWindow::News)->setChecked(true);
    camera->GetButton(CameraWindow::DoubleExposure)->setChecked(true);
    Grab("camera_window_1200x829.png");
    window->resize(1500, 760);
    Grab("camera_window_1500x760.png");
    window->resize(900, 900);
    Grab("camera_window_900x900.png");
    // The pictures are saved for looking at and compared with nothing; this only confirms that 900
    // by 900, above the minimum of 800 by 630, was taken as asked.
    EXPECT_EQ(window->size(), QSize(900, 900));
}

TEST_F(CameraWindowTest, DraggingTheCameraMovesTheWindow) {
    Build();
    QPoint const start = window->pos();
    Mouse(QEvent::MouseButtonPress, OnBody());
    Mouse(QEvent::MouseMove, OnBody() + QPoint(30, 20));
    // The window has already moved by (30, 20), so this point now lies another (30, 20) further on
    // the screen; the release must not move the window again.
    Mouse(QEvent::MouseButtonRelease, OnBody() + QPoint(30, 20), Qt::NoButton);
    EXPECT_EQ(window->pos(), start + QPoint(30, 20));

    // A press on a button or in an opening starts no drag.
    for (QPoint const at : {camera->GetButton(CameraWindow::Random)->geometry().center(),
                            camera->Framer()->CurrentPreviewRect().center()}) {
        QPoint const before = window->pos();
        Mouse(QEvent::MouseButtonPress, at);
        Mouse(QEvent::MouseMove, at + QPoint(40, 40));
        Mouse(QEvent::MouseButtonRelease, at + QPoint(40, 40), Qt::NoButton);
        EXPECT_EQ(window->pos(), before);
    }
}

TEST_F(CameraWindowTest, GripResizesInProportionAndNeverBelowTheMinimum) {
    Build(QSize(1000, 700));
    QPoint const grip = GripPoint();
    QSize const start = window->size();
    Mouse(QEvent::MouseButtonPress, grip);
    EXPECT_TRUE(camera->GetButton(CameraWindow::ResizeGrip)->geometry().contains(grip));
    QPoint const to = grip + QPoint(100, 60);
    Mouse(QEvent::MouseMove, to);
    // The size grows in proportion, not by the distance pulled. Were the grip at x = 950 in a
    // window 1000 wide, a pull to 1050 would give 1050 * 1000 / 950, cut to 1105, where adding the
    // distance would give 1100.
    QSize const wanted(static_cast<int>(to.x() * (double(start.width()) / grip.x())),
                       static_cast<int>(to.y() * (double(start.height()) / grip.y())));
    EXPECT_EQ(window->size(), wanted);
    // In proportion this point asks for a window of some twenty pixels a side, so both sides stop
    // at the minimum.
    Mouse(QEvent::MouseMove, QPoint(20, 20));
    EXPECT_EQ(window->size(), QSize(800, 630));
    Mouse(QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
    EXPECT_EQ(window->size(), QSize(800, 630));
    // The button gets none of these mouse events itself, so only the camera's handling could have
    // left it down.
    EXPECT_FALSE(camera->GetButton(CameraWindow::ResizeGrip)->isDown());
}

TEST_F(CameraWindowTest, GripPressedAtTheWindowsEdgeKeepsItsProportionsFinite) {
    Build(QSize(1000, 700));
    // Only a grip moved to the corner can be pressed at x = 0.
    camera->GetButton(CameraWindow::ResizeGrip)->move(0, 0);
    Mouse(QEvent::MouseButtonPress, QPoint(0, 0));
    Mouse(QEvent::MouseMove, QPoint(1, 1));
    // Dividing by the pressed x of 0 would give no finite ratio. The expected size is what a
    // divisor of 1 yields: 1 * 1000 by 1 * 700. The next move, to 0, asks for nothing and ends at
    // the minimum.
    EXPECT_EQ(window->size(), QSize(1000, 700));
    Mouse(QEvent::MouseMove, QPoint(0, 0));
    EXPECT_EQ(window->size(), QSize(800, 630));
    Mouse(QEvent::MouseButtonRelease, QPoint(0, 0), Qt::NoButton);
}

TEST_F(CameraWindowTest, HeldGripAppliesTheWantedSizeOnItsTimer) {
    Build(QSize(1000, 700));
    QPoint const grip = GripPoint();
    Mouse(QEvent::MouseButtonPress, grip);
    Mouse(QEvent::MouseMove, grip + QPoint(50, 50));
    QSize const wanted = window->size();
    // Something else sizes the window; the held grip takes it back.
    window->resize(900, 650);
    // No mouse event follows the foreign resize, so the wanted size can only come back from
    // something that runs while the grip is held.
    EXPECT_TRUE(velmo::test::WaitUntil([&] { return window->size() == wanted; }));
    Mouse(QEvent::MouseButtonRelease, grip + QPoint(50, 50), Qt::NoButton);
}

TEST_F(CameraWindowTest, MaximiseAndRestoreAreRemembered) {
    Build();
    QRect const normal = window->geometry();
    QRect const screen = window->screen()->availableGeometry();
    myPushButton* const toggle = camera->GetButton(CameraWindow::SizeToggle);
    toggle->click();
    EXPECT_EQ(window->geometry(), screen);
    EXPECT_TRUE(camera->IsMaximised());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(StoredMaximised());
    // A double click on the camera restores.
    Mouse(QEvent::MouseButtonDblClick, OnBody());
    EXPECT_EQ(window->geometry(), normal);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(StoredMaximised());
}

TEST_F(CameraWindowTest, OpenedMaximisedRestoresToTheMiddleOfTheScreen) {
    QSettings().setValue("WindowsState", true);
    Build();
    EXPECT_TRUE(camera->GetButton(CameraWindow::SizeToggle)->isChecked());
    camera->toggleSize();
    QRect const screen = window->screen()->availableGeometry();
    // Opened maximised, the window has no earlier geometry to return to, so a fifth is cut from
    // each side: 1920 by 1080 gives dx 384 and dy 216, a window of 1152 by 648. An area only 1000
    // high would ask for 600, under the minimum of 630, so this check needs a taller screen.
    int const dx = static_cast<int>(screen.width() * 0.2),
              dy = static_cast<int>(screen.height() * 0.2);
    EXPECT_EQ(window->geometry(), screen.adjusted(dx, dy, -dx, -dy));
    EXPECT_FALSE(StoredMaximised());
}

TEST_F(CameraWindowTest, DraggingAMaximisedCameraRestoresItPastFourPixels) {
    Build();
    QRect const normal = window->geometry();
    camera->toggleSize();
    QPoint const press = OnBody();
    Mouse(QEvent::MouseButtonPress, press);
    // Four pixels along both axes at once still count as a click's wobble, while five along one
    // restore. The axes are thus judged separately: by straight distance (4, -4), about 5.7, would
    // outrank (5, 0).
    Mouse(QEvent::MouseMove, press + QPoint(4, -4));
    EXPECT_TRUE(camera->IsMaximised());
    // Taken before the move that restores the window, since afterwards the same window point would
    // map to another place on the screen.
    QPoint const cursor = window->mapToGlobal(press + QPoint(5, 0));
    Mouse(QEvent::MouseMove, press + QPoint(5, 0));
    EXPECT_FALSE(camera->IsMaximised());
    EXPECT_EQ(window->size(), normal.size());
    // From there on an ordinary drag.
    QPoint const restored = window->pos();
    // The cursor's next place is reckoned on the screen and turned back into a point of the
    // restored window, because Mouse takes window points.
    QPoint const next = window->mapFromGlobal(cursor + QPoint(10, 10));
    Mouse(QEvent::MouseMove, next);
    EXPECT_EQ(window->pos(), restored + QPoint(10, 10));
    Mouse(QEvent::MouseButtonRelease, next, Qt::NoButton);
}

TEST_F(CameraWindowTest, GripOnAMaximisedWindowUnchecksTheToggleButKeepsTheStoredState) {
    Build();
    camera->toggleSize();
    QPoint const grip = GripPoint();
    Mouse(QEvent::MouseButtonPress, grip);
    Mouse(QEvent::MouseMove, grip - QPoint(100, 100));
    EXPECT_FALSE(camera->IsMaximised());
    EXPECT_FALSE(camera->GetButton(CameraWindow::SizeToggle)->isChecked());
    // Unlike toggleSize or a double click, resizing by the grip leaves the stored value alone, so
    // a camera opened after this would still start maximised.
    EXPECT_TRUE(StoredMaximised());
    Mouse(QEvent::MouseButtonRelease, grip - QPoint(100, 100), Qt::NoButton);
}

TEST_F(CameraWindowTest, GripExplainsItselfAndTheBodyShowsNoTip) {
    Build();
    QPoint const grip = GripPoint();
    // Sending the help event directly spares the test the hover delay Qt waits before asking for a
    // tip.
    QHelpEvent onGrip(QEvent::ToolTip, grip, window->mapToGlobal(grip));
    QApplication::sendEvent(window.get(), &onGrip);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Press and drag to resize the camera");
    QHelpEvent onBody(QEvent::ToolTip, OnBody(), window->mapToGlobal(OnBody()));
    QApplication::sendEvent(window.get(), &onBody);
    // The tip fades out.
    EXPECT_TRUE(velmo::test::WaitUntil([] { return !QToolTip::isVisible(); }));
}

TEST_F(CameraWindowTest, DroppedFilesAndFoldersQueueTheirPhotos) {
    Build();
    QTemporaryDir dir;
    // Makes an empty file, with any folders it needs, and returns its absolute path, the form in
    // which the queue and the refusal text are compared.
    auto touch = [&](QString const& relative) {
        QString const path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).absoluteFilePath();
    };
    QString const single = touch("single.JPG");
    QString const picture = touch("picture.png");
    QString const inFolder = touch("album/x.jpg");
    QString const inSub = touch("album/sub/y.jpeg");

    QMimeData data;
    // The folder is listed first on purpose, so the queue's order shows that single files go ahead
    // of folder contents. All four files are empty, yet only the .png is refused; .JPG, .jpg and
    // .jpeg are queued, the last from a subfolder.
    data.setUrls({QUrl::fromLocalFile(dir.filePath("album")), QUrl::fromLocalFile(single),
                  QUrl::fromLocalFile(dir.filePath("picture.png"))});
    QPoint const at = OnBody();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt passes a drop on to the widget that accepted the drag's entry, so the entry has to be
    // sent and accepted before the drop.
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    {
        // The file that is no photo is told of.
        dialog_test::ModalBoxCloser boxes;
        QApplication::sendEvent(window.get(), &drop);
        EXPECT_EQ(boxes.texts, QStringList{RefusedFilesText(
                                   {"'" + picture + "': empty document, not a JPEG photo."})});
    }

    QStringList queued;
    for (int id : host.GetAllIDs()) queued << host.GetSourceImageAttributes(id).path;
    // Files first, then the folders' photos.
    EXPECT_EQ(queued, QStringList({single, inFolder, inSub}));

    QMimeData text;
    text.setText("no files");
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
