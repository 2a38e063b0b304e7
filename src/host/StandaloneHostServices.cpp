/*
 * Answers a filter's questions to its host that are not about reading or writing pixels:
 * cancelling, progress, folders, the parent window and colours. The window is optional, so the
 * methods that use hostWindow test it first and fall back to doing nothing or to an empty answer.
 * Colour components travel as arrays of short, on a scale of 0 to 255.
 */
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <algorithm>

#include "framework/ProductIdentity.h"
#include "framework/ProgressText.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/ZkColorUtil.h"
#include "platform/DataFolders.h"

// Without a window nobody can ask to cancel, so the work runs on.
bool StandaloneHostAdapter::CheckAbort() {
    return hostWindow && hostWindow->CancelRequested();
}

void StandaloneHostAdapter::UpdateProgress(double fraction) {
    if (!hostWindow) return;
    if (QProgressBar* const bar = hostWindow->ImageBar()) {
        int const minimum = bar->minimum();
        // Maps a fraction of 0 to 1 onto the bar's own range, which need not start at 0: with a
        // range of 100 to 200, 0.25 gives 125. The cast drops any remainder.
        bar->setValue(minimum + static_cast<int>((bar->maximum() - minimum) * fraction));
    }
    if (QLabel* const label = hostWindow->ImageLabel()) {
        label->setText(ProgressText(fraction, hostWindow->CurrentFileName()));
    }
}

QString StandaloneHostAdapter::GetGeneralFilterDir() {
    return QCoreApplication::applicationDirPath();
}

// The product's own folder in the shared data folder, where the installer
// puts the files that come with the program.
QString StandaloneHostAdapter::GetSupportFilesDir() {
    // The path is empty when no identity is registered or the folder does not exist, so a path
    // that is returned named a real folder at that moment.
    IProductIdentity const* const identity = RegisteredProductIdentity();
    if (!identity) return QString();
    QDir const folder(platform::SharedApplicationDataPath() + QLatin1Char('/') +
                      identity->GetCompanyFolderName() + QLatin1Char('/') +
                      identity->GetProductFolderName());
    return folder.exists() ? folder.absolutePath() : QString();
}

QString StandaloneHostAdapter::GetHostBundleIdentifier() {
    return QGuiApplication::desktopFileName();
}

QWidget* StandaloneHostAdapter::GetHostWindow() {
    return hostWindow ? hostWindow->Window() : nullptr;
}

WId StandaloneHostAdapter::GetHostWindowID() {
    QWidget* const window = GetHostWindow();
    // winId() makes Qt create the native window if there is none yet, so this belongs on the GUI
    // thread. 0 stands for no window.
    return window ? window->winId() : 0;
}

// Pure arithmetic on its arguments: safe from any thread.
void StandaloneHostAdapter::ConvertColor(ColorSpace from, short const* in, ColorSpace to,
                                         short* out) {
    // Four components are read and written here, even for spaces that use fewer, so both arrays
    // must hold four.
    if (from == to) {
        std::copy(in, in + 4, out);
    } else if (from == kColorSpaceRGB && to == kColorSpaceGray) {
        // Adding 1 before dividing rounds the mean to the nearest value: 10, 10, 12 sum to 32 and
        // give 11, while 10, 10, 11 sum to 31 and give 10.
        short const gray = static_cast<short>((in[0] + in[1] + in[2] + 1) / 3);
        std::fill(out, out + 4, gray);
    } else if (from == kColorSpaceCMYK && to == kColorSpaceRGB) {
        double cmyk[4];
        // CMYK components come inverted, with 0 as full ink: 0 becomes 1.0, 51 becomes 0.8 and 255
        // becomes 0.0.
        for (int i = 0; i < 4; ++i) cmyk[i] = (255 - in[i]) / 255.0;
        double rgb[3];
        ZkColorUtil::CMYKtoRGB(cmyk, rgb);
        for (int i = 0; i < 3; ++i) out[i] = static_cast<short>(rgb[i] * 255.0);
        out[3] = 255;
    }
}

// Returns 0 when a colour was chosen and 1 when the dialog was cancelled, in which case space and
// components keep their values. The incoming components are the dialog's starting colour, taken as
// RGB.
int StandaloneHostAdapter::PickColor(ColorSpace& space, short* components) {
    QColor const chosen = QColorDialog::getColor(
        QColor(components[0], components[1], components[2], 255), QApplication::activeWindow());
    if (!chosen.isValid()) return 1;
    space = kColorSpaceRGB;
    components[0] = static_cast<short>(chosen.red());
    components[1] = static_cast<short>(chosen.green());
    components[2] = static_cast<short>(chosen.blue());
    return 0;
}

void StandaloneHostAdapter::GetForegroundColor(ColorSpace& space, short* components) {
    space = kColorSpaceRGB;
    // Three components are written; a fourth, if the caller has one, is not touched.
    std::fill(components, components + 3, short{170});
}

void StandaloneHostAdapter::GetBackgroundColor(ColorSpace& space, short* components) {
    space = kColorSpaceRGB;
    std::fill(components, components + 3, short{85});
}

void StandaloneHostAdapter::ColorCorrect(Image<unsigned char>* image, unsigned char* destination) {
    // Without an image, a photo or a colour profile there is nothing to correct from, and
    // destination stays as the caller left it.
    if (!image || !currentImageIO || currentImageIO->ColorProfile().isEmpty()) return;
    displayCorrection.Correct(*image, currentImageIO->ColorProfile(),
                              currentImageIO->RenderingIntent(), destination);
}

void StandaloneHostAdapter::SwapBytes0and2(QImage& image) {
    // The loop steps four bytes a pixel, so other depths are left alone. Bytes 1 and 3 keep their
    // place, and a second call restores the image.
    if (image.depth() != 32) return;
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 4) std::swap(pixel[0], pixel[2]);
    }
}
