// Renders one photo through every factory look at preview size and writes one
// labelled grid per category, "Neutral" in the first cell of each, so that
// the looks can be judged side by side:
//     contact_sheet PHOTO --out FOLDER [--length PIXELS] [--columns N]
// The looks come from the shared data folder (VELMO_DATA_DIR); the Film, Mood
// and Frame looks are drawn by the Velmo filter over "Neutral", as the look
// strips draw them, the Black and White looks by their own filter.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FactoryData.h"
#include "FactoryLooks.h"
#include "film/FilmFilters.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "host/ImageIO.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/ScaleImage.h"

namespace {

// Returns the exit code for a run that had to stop, so main can write "return Fail(...)"; 1 is
// kept for runs in which some look did not render.
int Fail(QString const& message) {
    std::fprintf(stderr, "contact_sheet: %s\n", qPrintable(message));
    return 2;
}

// The reduced pixels together with the original's bounds and the factor between them;
// RenderPreview takes all three for each look.
struct Preview {
    IntRect fullRect;
    double scale = 1.0;
    std::shared_ptr<ZkImageBuffer> pixels;
};

// The photo scaled so that its longer side is length, as 8-bit RGB.
Preview ReadPreview(QString const& path, int length) {
    ImageIO io;
    io.ReadImage(path);
    ZkImageBuffer const& source = *io.InputBuffer();
    Preview preview;
    preview.fullRect = source.bounds;
    // The cast keeps the division out of integers: 6000 x 4000 at length 480 gives 0.08, hence a
    // preview of 480 x 320.
    preview.scale = double(length) / std::max(source.bounds.Width(), source.bounds.Height());
    IntRect const bounds = source.bounds.ScaledWithRounding(preview.scale);
    preview.pixels = std::make_shared<ZkImageBuffer>(bounds, 1, 3);
    PixelOrganization const rgb(kColorSpaceRGB, 3, false);
    Image<unsigned char> to(rgb, *preview.pixels);
    if (source.channelBytes == 1) {
        ZkImageUtils::ScaleImage<unsigned char>(to, Image<unsigned char>(rgb, source),
                                                source.bounds, bounds,
                                                ZkImageUtils::kInterpolateSinc);
    } else {
        // A source with wider channels is scaled at 16 bits first and reduced to 8 afterwards, so
        // the filtering works on the full precision.
        ZkImageBuffer scaled(bounds, 2, 3);
        Image<unsigned short> wide(rgb, scaled);
        ZkImageUtils::ScaleImage<unsigned short>(wide, Image<unsigned short>(rgb, source),
                                                 source.bounds, bounds,
                                                 ZkImageUtils::kInterpolateSinc);
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            for (int x = 0; x < bounds.Width() * 3; ++x) {
                // Maps 0..32768 to 0..255 with rounding, 16384 being half of the divisor: 16384 *
                // 255 + 16384 shifted by 15 is 128, and 32768 gives 255. Samples above 32832 would
                // pass 255 and wrap in the cast.
                to.At(bounds.left, y)[x] =
                    static_cast<unsigned char>((wide.At(bounds.left, y)[x] * 255 + 16384) >> 15);
            }
        }
    }
    return preview;
}

// Copies row by row because the two strides may differ: the buffer has its own rowBytes, and
// QImage pads its lines to four bytes. The result owns its pixels and does not depend on the
// buffer afterwards.
QImage ToQImage(ZkImageBuffer const& buffer) {
    QImage picture(buffer.bounds.Width(), buffer.bounds.Height(), QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        auto const* row = static_cast<unsigned char const*>(buffer.data) + y * buffer.rowBytes;
        std::copy(row, row + picture.width() * 3, picture.scanLine(y));
    }
    return picture;
}

struct Cell {
    QString label;
    QImage picture;
};

// Needs at least one cell, since the first picture sets the cell size for the whole grid; the
// others are expected to have the same size.
QImage Sheet(QString const& title, QList<Cell> const& cells, int columns) {
    int const w = cells.first().picture.width(), h = cells.first().picture.height();
    int const gap = 12, label = 26, header = 44;
    // Rounds up so that a partly filled last row still counts: 11 cells in 5 columns make 15 / 5 =
    // 3 rows.
    int const rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    // Each column and row brings its own trailing gap, and the leading one is added once: five
    // pictures 480 wide give 12 + 5 * 492 = 2472 pixels.
    QImage sheet(gap + columns * (w + gap), header + rows * (h + label + gap),
                 QImage::Format_RGB888);
    sheet.fill(QColor(38, 38, 40));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(QRect(gap, 0, sheet.width() - 2 * gap, header), Qt::AlignVCenter, title);
    font.setPixelSize(15);
    painter.setFont(font);
    for (int i = 0; i < cells.size(); ++i) {
        // Cells run left to right, then down: with 5 columns, cell 7 lands in column 2 of row 1,
        // at x = 12 + 2 * 492 = 996 for pictures 480 wide.
        int const x = gap + (i % columns) * (w + gap),
                  y = header + (i / columns) * (h + label + gap);
        painter.drawImage(x, y, cells[i].picture);
        painter.drawText(QRect(x, y + h, w, label), Qt::AlignCenter, cells[i].label);
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed. With
    // "offscreen" no display is needed; a value already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Contact sheets of every factory look."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("photo"), QStringLiteral("A JPEG or TIFF photo."));
    QCommandLineOption const outOption(QStringLiteral("out"), QStringLiteral("Output folder."),
                                       QStringLiteral("folder"));
    QCommandLineOption const lengthOption(QStringLiteral("length"),
                                          QStringLiteral("Longer side of each picture."),
                                          QStringLiteral("pixels"), QStringLiteral("480"));
    QCommandLineOption const columnsOption(QStringLiteral("columns"),
                                           QStringLiteral("Pictures in a row."),
                                           QStringLiteral("n"), QStringLiteral("5"));
    parser.addOptions({outOption, lengthOption, columnsOption});
    parser.process(application);
    if (parser.positionalArguments().size() != 1) return Fail(QStringLiteral("name one photo"));
    QString const out = parser.value(outOption);
    if (out.isEmpty() || !QDir().mkpath(out)) return Fail(QStringLiteral("--out names no folder"));
    // toInt gives 0 for text that is no number, so bad input ends up at the lower bound. For
    // columns that bound also keeps Sheet from dividing by zero.
    int const length = std::max(16, parser.value(lengthOption).toInt());
    int const columns = std::max(1, parser.value(columnsOption).toInt());

    // Handed over by address, so it stays in main's scope while the filters work; the pointer is
    // cleared before the final return.
    FactoryDataIdentity identity;
    SetProductIdentity(&identity);
    RegisterFilmFilters();
    StandaloneHostAdapter host;
    // The live Velmo filter object names the factory folder for the layer pictures.
    IGeneralFilter* const live = CreateGeneralFilter(&host, 2);
    // A null live filter gives an empty path, so both failures end in the one message below.
    QString const factory = live ? live->GetFactorySettingsFolderPath() : QString();
    if (factory.isEmpty()) return Fail(QStringLiteral("no factory settings folder"));

    Preview preview;
    try {
        preview = ReadPreview(parser.positionalArguments().first(), length);
    } catch (ImageIOException const& error) {
        return Fail(error.message);
    }
    int failures = 0;
    // Each kind brings its own filter, look folder and neutral base, and its sheets are written
    // before the next kind starts.
    for (int kind : {2, 0}) {
        std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(kind);
        QString const internalName = filter->GetInternalFilterName();
        QString const folder = factory + QLatin1Char('/') + internalName;
        FilterParametersMap const base = NeutralBase(*filter, folder);
        QList<FactoryLook> const looks = ListFactoryLooks(folder, internalName);
        // One sheet per category; the top-level looks go on every sheet.
        QMap<QString, QList<Cell>> sheets;
        QList<Cell> topLevel;
        for (FactoryLook const& look : looks) {
            // A copy for each look, so that settings merged from one file do not carry over into
            // the next look.
            FilterParametersMap parameters = base;
            auto output = std::make_shared<ZkImageBuffer>(preview.pixels->bounds, 1, 3);
            // Starts as failed, so a setting file that cannot be merged is reported and counted
            // just like a failed render.
            ZkResult result = kZkFailed;
            if (MergeSettingFile(look.path, parameters)) {
                result = RenderPreview(filter, parameters, preview.pixels, preview.fullRect,
                                       preview.scale, output);
            }
            if (result != kZkSuccess) {
                std::fprintf(stderr, "contact_sheet: %s / %s: render result %d\n",
                             qPrintable(look.category), qPrintable(look.name), result);
                ++failures;
            }
            // A failed look keeps its cell, showing whatever the output buffer holds, and the run
            // goes on; only the exit code and the message tell of it.
            Cell const cell{look.name, ToQImage(*output)};
            if (look.category.isEmpty()) {
                topLevel.append(cell);
            } else {
                sheets[look.category].append(cell);
            }
        }
        // Without any category there would be no sheet to carry the top-level looks, so one with
        // an empty key is added; below it takes the filter's name.
        if (sheets.isEmpty()) sheets.insert(QString(), {});
        for (auto sheet = sheets.cbegin(); sheet != sheets.cend(); ++sheet) {
            QString const category = sheet.key().isEmpty() ? internalName : sheet.key();
            QList<Cell> const cells = topLevel + *sheet;
            // Happens when the folder lists no looks at all; Sheet cannot work on an empty list.
            if (cells.isEmpty()) continue;
            QString const title = QStringLiteral("%1 looks (%2)").arg(category, internalName);
            // The three-argument arg fills all places in one pass, so a "%1" inside the folder
            // name is not replaced again. Spaces are dropped from a copy of the category, which
            // leaves the title as it was.
            QString const file = QStringLiteral("%1/contact_sheet_%2_%3.png")
                                     .arg(out, internalName, QString(category).remove(' '));
            if (!Sheet(title, cells, columns).save(file)) return Fail(file + " cannot be written");
            std::printf("%s: %d looks\n", qPrintable(file), static_cast<int>(cells.size()));
        }
    }
    DeleteGeneralFilter(live);
    SetProductIdentity(nullptr);
    return failures == 0 ? 0 : 1;
}
