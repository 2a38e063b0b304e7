// Draws the about box's pictures into the application's resource folder:
// make_about_pictures RESOURCE_FOLDER (which holds icons/app_128.png).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Light on the program's dark windows.
QColor const kInk(232, 226, 212);
QColor const kAmber(214, 128, 46);
QColor const kFilm(34, 30, 28);

// The fill is needed because a new QImage holds undefined pixels, and whatever the painters leave
// untouched must stay transparent.
QImage Canvas(int width, int height) {
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// The size is in pixels, so the text fits its fixed boxes whatever the screen's resolution. The
// spacing is a percentage added to the normal one: 18 sets 118.
QFont Font(QString const& family, int pixels, int weight, double spacing = 0) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + spacing);
    return font;
}

// The application icon beside the product's name and its line.
QImage ProductLogo(QImage const& icon) {
    QImage logo = Canvas(380, 112);
    QPainter painter(&logo);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    // Scaled into a square of 96, which leaves 8 pixels above and below it in the canvas of 112.
    painter.drawImage(QRect(4, 8, 96, 96), icon);
    painter.setPen(kInk);
    painter.setFont(Font(QStringLiteral("DejaVu Serif"), 58, QFont::Bold, 4));
    painter.drawText(QRect(116, 4, 264, 72), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("Velmo"));
    painter.setPen(kAmber);
    painter.setFont(Font(QStringLiteral("DejaVu Sans"), 15, QFont::Normal, 18));
    painter.drawText(QRect(120, 78, 260, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("FILM LOOKS FOR PHOTOS"));
    return logo;
}

// The company's mark: a monogram in a ring of sprocket holes.
QImage CompanyLogo() {
    QImage logo = Canvas(72, 72);
    QPainter painter(&logo);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QRectF const disc(4, 4, 64, 64);
    // The focal point lies up and to the left of the centre (36, 36), so the disc looks lit from
    // there.
    QRadialGradient shade(disc.center(), 34, QPointF(26, 22));
    shade.setColorAt(0, QColor(88, 74, 64));
    shade.setColorAt(1, kFilm);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(disc);
    painter.setBrush(QColor(236, 226, 210));
    for (int hole = 0; hole < 12; ++hole) {
        // Each hole turns the untouched coordinates by its own angle; without the save and restore
        // the turns would add up. Twelve steps of 30 degrees close the ring.
        painter.save();
        painter.translate(disc.center());
        painter.rotate(hole * 30.0);
        // Drawn above the origin, from 29 to 23 pixels out, so each hole stays 3 pixels inside the
        // disc's edge at radius 32.
        painter.drawRoundedRect(QRectF(-2.5, -29, 5, 6), 1.2, 1.2);
        painter.restore();
    }
    painter.setPen(kAmber);
    painter.setFont(Font(QStringLiteral("DejaVu Serif"), 32, QFont::Bold));
    painter.drawText(disc, Qt::AlignCenter, QStringLiteral("T"));
    return logo;
}

// The compiled-in credits: a strip of film frames over the makers' line.
QImage CreditsPicture() {
    QImage picture = Canvas(380, 86);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QRectF const strip(0, 0, 380, 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFilm);
    painter.drawRoundedRect(strip, 4, 4);
    painter.setBrush(QColor(236, 226, 210));
    // The last hole starts at 360 and ends at 367, within the strip's 380. The two rows keep 3
    // pixels from the strip's top and bottom edges.
    for (int x = 8; x < 376; x += 16) {
        painter.drawRoundedRect(QRectF(x, 3, 7, 5), 1.2, 1.2);
        painter.drawRoundedRect(QRectF(x, 36, 7, 5), 1.2, 1.2);
    }
    QColor const frames[] = {QColor(222, 152, 82), QColor(120, 150, 160), QColor(196, 96, 70),
                             QColor(150, 160, 102), QColor(232, 196, 120)};
    for (int frame = 0; frame < 5; ++frame) {
        // Frames are 68 wide with gaps of 6: the first starts at 8 and the fifth ends at 304 + 68
        // = 372, leaving 8 at both ends. Rows 11 to 33 keep clear of the holes, which end at 8 and
        // begin again at 36.
        QRectF const box(8 + frame * 74, 11, 68, 22);
        // The gradient is made anew for each frame because its end points are positions on the
        // canvas, not relative to the shape it fills.
        QLinearGradient light(box.topLeft(), box.bottomRight());
        light.setColorAt(0, frames[frame].lighter(130));
        light.setColorAt(1, frames[frame].darker(140));
        painter.setBrush(light);
        painter.drawRect(box);
    }
    painter.setPen(kInk);
    painter.setFont(Font(QStringLiteral("DejaVu Sans"), 12, QFont::Normal));
    painter.drawText(QRect(0, 48, 380, 18), Qt::AlignCenter,
                     QStringLiteral("Film looks, photos and camera by the Velmo team"));
    painter.setFont(Font(QStringLiteral("DejaVu Sans"), 11, QFont::Normal));
    painter.drawText(
        QRect(0, 66, 380, 18), Qt::AlignCenter,
        QStringLiteral("Built with Qt, libjpeg-turbo, LibTIFF, Little CMS and Exempi"));
    return picture;
}

}  // namespace

// Returns 2 for a wrong call and 1 when the icon cannot be read or a picture cannot be written.
int main(int argc, char** argv) {
    // Text is drawn with the system's fonts, which needs an application but no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Asked of the application, which has already taken out the options Qt handles itself, so two
    // entries mean the program's name and the folder.
    QStringList const arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_about_pictures RESOURCE_FOLDER\n");
        return 2;
    }
    QDir const folder(arguments[1]);
    QImage const icon(folder.filePath(QStringLiteral("icons/app_128.png")));
    // A null image means the file is missing or could not be decoded; stopping here keeps the
    // existing pictures untouched.
    if (icon.isNull()) {
        std::fprintf(stderr, "make_about_pictures: no icons/app_128.png in %s\n",
                     qPrintable(folder.path()));
        return 1;
    }
    struct Named {
        char const* name;
        QImage picture;
    };
    // The list is built whole before the loop runs, so all three pictures are drawn before the
    // first is saved.
    for (Named const& named :
         {Named{"product_logo.png", ProductLogo(icon)}, Named{"company_logo.png", CompanyLogo()},
          Named{"About.png", CreditsPicture()}}) {
        QString const path = folder.filePath(QString::fromLatin1(named.name));
        // A failure ends the run at once, and pictures saved before it stay in the folder.
        if (!named.picture.save(path, "PNG")) {
            std::fprintf(stderr, "make_about_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
