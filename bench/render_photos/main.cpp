// Renders the photos named on the command line through the batch engine and
// the save delegate into an output folder, and prints per photo the decode,
// render and encode times and at the end the process's peak memory. Every
// performance figure of the project is measured with it.
#include <sys/resource.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <random>

#include "PassThroughFilter.h"
#include "TimedSaveDelegate.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "effects/layers/MultipleLayers.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/ProductIdentity.h"
#include "host/ImageIO.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/Executor.h"
#include "imaging/ImageConversion.h"
#include "imaging/ScaleImage.h"
#include "settings/SettingValueText.h"
#include "settings/XMLSettingReader.h"

namespace {

// Lives on main's stack and is lent to the framework by address, so it has to outlive each use of
// it; main takes it back with a null pointer at the end.
class BenchIdentity : public IProductIdentity {
public:
    QString GetCompanyName() const override { return QStringLiteral("Tarnwick"); }
    QString GetProductName() const override { return QStringLiteral("Velmo"); }
    QString GetProductFolderName() const override { return QStringLiteral("Velmo"); }
    QString GetLocalizedFilterName(int kind) const override {
        // The numbers are those FilterKind gives for its names; a kind outside 0 to 2, kKind (100)
        // among them, takes the default name.
        switch (kind) {
            case 0:
                return QStringLiteral("Black and White Film");
            case 1:
                return QStringLiteral("Color Film");
            case 2:
                return QStringLiteral("Velmo");
            default:
                return QStringLiteral("Pass Through");
        }
    }
    QString GetFactoryDefaultSettingName() const override { return QStringLiteral("Neutral"); }
    void InitProductSpecificResources() override {}
    void CleanupProductSpecificResources() override {}
};

// Gives back 2 so that main can end with "return Fail(...)"; 1 is kept for a batch that ran and
// reported a nonzero result.
int Fail(char const* message) {
    std::fprintf(stderr, "render_photos: %s\n", message);
    return 2;
}

// "pass", "bw", "color", "velmo" or a kind number; -1 when unknown.
int FilterKind(QString const& name) {
    if (name == QLatin1String("pass")) return render_photos::PassThroughFilter::kKind;
    if (name == QLatin1String("bw")) return 0;
    if (name == QLatin1String("color")) return 1;
    if (name == QLatin1String("velmo")) return 2;
    bool number = false;
    int const kind = name.toInt(&number);
    // The flag decides, not the value: toInt gives 0 for text that is no number, and 0 is a valid
    // kind. "100" gives 100, "abc" gives -1.
    return number ? kind : -1;
}

// A four-character key as its int.
int KeyOf(QString const& text) {
    QByteArray const bytes = text.toLatin1();
    unsigned value = 0;
    // The first character ends in the highest byte: "TFly" becomes 0x54466C79. The cast to
    // unsigned char keeps a character above 0x7F from spreading its sign over the bytes before it.
    // Of a longer text only the last four characters would remain, so callers pass exactly four.
    for (char const c : bytes) value = (value << 8) | static_cast<unsigned char>(c);
    return static_cast<int>(value);
}

// The benchmark's set-up for sizes and depths no sample photo has: the photo
// enlarged so that its longer side is the given length (0: as it is), written
// into the folder; with sixteen, as a 16-bit TIFF.
QString PreparedCopy(QString const& path, int longer, bool sixteen, QString const& folder) {
    // The reader has to live as long as the source reference below, which points at its input
    // buffer. An ImageIOException leaving this function is caught in main, which ends the run.
    ImageIO io;
    io.ReadImage(path);
    ZkImageBuffer const& source = *io.InputBuffer();
    IntRect const bounds = source.bounds;
    // A 6000 x 4000 photo with longer 12000 gives 2.0, with 3000 gives 0.5, so a smaller length
    // reduces the photo. The cast to double keeps the division from being cut to a whole number.
    double const s = longer > 0 ? double(longer) / std::max(bounds.Width(), bounds.Height()) : 1.0;
    auto enlarged = std::make_shared<ZkImageBuffer>(bounds.ScaledWithRounding(s),
                                                    source.channelBytes, source.channels);
    PixelOrganization const rgb(kColorSpaceRGB, source.channels, false);
    // The sample type of the images has to match the bytes per channel of the buffers they lie
    // over; whatever is not one byte is handled as 16-bit. The scaled pixels land in the enlarged
    // buffer through the image made on it.
    if (source.channelBytes == 1) {
        Image<unsigned char> to(rgb, *enlarged);
        ZkImageUtils::ScaleImage<unsigned char>(to, Image<unsigned char>(rgb, source), bounds,
                                                enlarged->bounds, ZkImageUtils::kInterpolateSinc);
    } else {
        Image<unsigned short> to(rgb, *enlarged);
        ZkImageUtils::ScaleImage<unsigned short>(to, Image<unsigned short>(rgb, source), bounds,
                                                 enlarged->bounds, ZkImageUtils::kInterpolateSinc);
    }
    QFileInfo const info(path);
    QString suffix = info.completeSuffix();
    // Only 8-bit photos are widened, into a second buffer that then takes the first one's place. A
    // photo already at 16 bits keeps its samples and its own suffix, though its name still gets
    // the _16 mark.
    if (sixteen && enlarged->channelBytes == 1) {
        auto words = std::make_shared<ZkImageBuffer>(enlarged->bounds, 2, enlarged->channels);
        Image<unsigned short> to(rgb, *words);
        ZkImageUtils::CopyFromByteImage<unsigned short>(Image<unsigned char>(rgb, *enlarged), to);
        enlarged = std::move(words);
        suffix = QStringLiteral("tif");
    }
    // storm.jpg scaled to 12000 pixels wide with sixteen becomes storm_12000_16.tif. The number is
    // the width, not the longer side: a 4000 x 6000 portrait enlarged to 12000 is named with 8000.
    // The base name ends at the first dot and the complete suffix starts after it, so a name with
    // several dots loses no part.
    QString const target = folder + QLatin1Char('/') + info.baseName() +
                           QStringLiteral("_%1%2.")
                               .arg(enlarged->bounds.Width())
                               .arg(sixteen ? QStringLiteral("_16") : QString()) +
                           suffix;
    io.WriteImage(path, target, enlarged, 0.9f);
    return target;
}

// The layer-list text with its layers repeated, in order, until it holds n;
// a text without layers as it is. Made on the text, so that the engine's
// own reader sees the list as a setting file would hold it.
QString RepeatedLayers(QString const& text, int n) {
    // The text is a count, one more item, then eight items for each layer; a change to the layer's
    // format has to change this number too.
    constexpr int kItemsPerLayer = 8;
    QStringList const items = text.split(s_Delimiter);
    int const count = items.value(0).toInt();
    // An empty text reads as count 0 and comes back as it is, as does a list shorter than its
    // count claims: two layers need at least 18 items. Past this check the items taken below all
    // exist.
    if (count < 1 || items.size() < 2 + count * kItemsPerLayer) return text;
    QStringList repeated = {QString::number(n), items[1]};
    // With two layers and n = 5 the order is 0, 1, 0, 1, 0; the step i = 3 copies the eight items
    // from index 10. An n below the count shortens the list to its first n layers.
    for (int i = 0; i < n; ++i)
        repeated += items.mid(2 + (i % count) * kItemsPerLayer, kItemsPerLayer);
    return repeated.join(s_Delimiter);
}

// A key's four characters.
QString KeyText(int key) {
    QString text;
    // The reverse of KeyOf, highest byte first: 0x54466C79 gives "TFly". The mask drops the sign
    // bits that shifting a negative key to the right brings in.
    for (int shift = 24; shift >= 0; shift -= 8) text += QLatin1Char(char((key >> shift) & 0xff));
    return text;
}

// Every ranged key of the set at the end of its range (its last code, for a
// key of codes), or, with a generator, at a value drawn from its range; each
// as an override, KEY=value, in `overrides`.
void KeysAcrossTheirRanges(FilterParametersMap& parameters, std::mt19937* random,
                           QStringList& overrides) {
    // Values are replaced in place and no key is added or removed, so the iterator stays valid.
    // The keys draw in turn from the one generator, so the value a key gets depends on the ranged
    // keys walked before it as well as on the seed.
    for (auto entry = parameters.map.begin(); entry != parameters.map.end(); ++entry) {
        std::optional<ParameterRange> const range =
            ParameterTypeRegistry::single.GetRangeForKey(entry.key());
        // A key without a range keeps its value and is left out of the overrides.
        if (!range) continue;
        if (!range->codes.isEmpty()) {
            // The list is not empty here, so last is at least 0, and the integer distribution
            // includes both ends: each code can be drawn.
            qsizetype const last = range->codes.size() - 1;
            *entry = range->codes.at(
                random ? std::uniform_int_distribution<qsizetype>(0, last)(*random) : last);
        } else if (ParameterTypeRegistry::single.GetTypeForKey(entry.key()) == QMetaType::Int) {
            // Whole-number keys need a distribution of their own, which can reach the maximum; the
            // real one used for the other keys draws from the minimum up to, but not including,
            // the maximum.
            int const low = static_cast<int>(range->minimum),
                      high = static_cast<int>(range->maximum);
            *entry = random ? std::uniform_int_distribution<int>(low, high)(*random) : high;
        } else {
            *entry = random ? std::uniform_real_distribution<double>(range->minimum,
                                                                     range->maximum)(*random)
                            : range->maximum;
        }
        // Seventeen significant digits bring a double back exactly when the text is read again;
        // the usual six would give a run repeated from these lines slightly different values.
        overrides << KeyText(entry.key()) + QLatin1Char('=') +
                         (entry->typeId() == QMetaType::Double
                              ? QString::number(entry->toDouble(), 'g', 17)
                              : entry->toString());
    }
}

}  // namespace

// Runs in a fixed order: options, identity and filter kinds, the parameters layer by layer, the
// photos and their copies, then the batch. It returns 0 when the batch reports 0, 1 when it
// reports anything else, and 2 when the set-up fails.
int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // It lets the benchmark run without a display; a platform set by the caller stays.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders photos through the batch engine."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("photos"), QStringLiteral("JPEG or TIFF photos."));
    QCommandLineOption const outOption(QStringLiteral("out"), QStringLiteral("Output folder."),
                                       QStringLiteral("folder"));
    QCommandLineOption const filterOption(
        QStringLiteral("filter"), QStringLiteral("pass, bw, color, velmo or a kind number."),
        QStringLiteral("kind"), QStringLiteral("color"));
    QCommandLineOption const settingOption(QStringLiteral("setting"),
                                           QStringLiteral("A stored setting file (.f1s)."),
                                           QStringLiteral("file"));
    QCommandLineOption const setOption(QStringLiteral("set"),
                                       QStringLiteral("A parameter override, KEY=value."),
                                       QStringLiteral("KEY=value"));
    QCommandLineOption const lengthOption(QStringLiteral("length"),
                                          QStringLiteral("Longest output side (0: full size)."),
                                          QStringLiteral("pixels"), QStringLiteral("0"));
    QCommandLineOption const threadsOption(QStringLiteral("threads"),
                                           QStringLiteral("Threads of the pool (0: all cores)."),
                                           QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption const formatOption(
        QStringLiteral("format"),
        QStringLiteral("Output format: jpg or tif (default: the source's)."),
        QStringLiteral("suffix"));
    QCommandLineOption const upscaleOption(
        QStringLiteral("upscale-to"),
        QStringLiteral("Set-up: render copies of the photos enlarged to this longer side."),
        QStringLiteral("pixels"));
    QCommandLineOption const sixteenOption(
        QStringLiteral("sixteen-bit"),
        QStringLiteral(
            "Set-up: render 16-bit TIFF copies of the photos (enlarged with --upscale-to)."));
    QCommandLineOption const seedOption(
        QStringLiteral("seed"),
        QStringLiteral("The grain's seed of the first photo (the next ones count on from it), so "
                       "that two runs render the same grain."),
        QStringLiteral("n"));
    QCommandLineOption const repeatLayersOption(
        QStringLiteral("repeat-layers"),
        QStringLiteral("Set-up: every layer list (TFly, MEly, LLly) that holds layers holds n, "
                       "its layers repeated in order."),
        QStringLiteral("n"));
    QCommandLineOption const keysAtEndOption(
        QStringLiteral("every-key-at-end"),
        QStringLiteral("Every ranged key of the filter at the end of its range (after the "
                       "setting, before the overrides)."));
    QCommandLineOption const randomKeysOption(
        QStringLiteral("random-keys"),
        QStringLiteral("Every ranged key of the filter at a value drawn from its range by a "
                       "generator of this seed (after the setting, before the overrides)."),
        QStringLiteral("seed"));
    QCommandLineOption const printKeysOption(
        QStringLiteral("print-keys"),
        QStringLiteral("Print the keys --every-key-at-end or --random-keys set, as KEY=value "
                       "lines that --set takes, and render nothing."));
    parser.addOptions({upscaleOption, sixteenOption, outOption, filterOption, settingOption,
                       setOption, lengthOption, threadsOption, formatOption, seedOption,
                       repeatLayersOption, keysAtEndOption, randomKeysOption, printKeysOption});
    // Ends the process itself on --help or an option it does not know, so the code below sees only
    // options that parsed.
    parser.process(application);

    QStringList const photos = parser.positionalArguments();
    if (photos.isEmpty()) return Fail("no photos named");
    QString const out = parser.value(outOption);
    // mkpath also succeeds when the folder is already there, so runs can share one.
    if (out.isEmpty() || !QDir().mkpath(out)) return Fail("an output folder is needed (--out)");
    int const threads = parser.value(threadsOption).toInt();
    // Zero, a negative number or text that is no number leaves the pool at its own size.
    if (threads > 0) Executor::Pool().setMaxThreadCount(threads);

    BenchIdentity identity;
    SetProductIdentity(&identity);
    RegisterFilmFilters();
    // Registered before the live filter is made, as "pass" resolves to this kind; each call of the
    // factory makes a new filter.
    GeneralFilter::RegisterFilterKind(render_photos::PassThroughFilter::kKind, [] {
        return std::make_shared<render_photos::PassThroughFilter>();
    });
    int const kind = FilterKind(parser.value(filterOption));
    StandaloneHostAdapter host;
    IGeneralFilter* const live = CreateGeneralFilter(&host, kind);
    // FilterKind's -1 is not tested on its own: a kind for which no filter comes back ends here.
    if (!live) return Fail("unknown filter kind");

    // The live filter's defaults, the stored setting over them, the overrides last.
    FilterParametersMap parameters;
    live->GetCurrentParameters(parameters);
    if (parser.isSet(settingOption)) {
        FilterParametersMap stored;
        if (!XMLSettingReader().ReadSettingsFromFile(parser.value(settingOption), stored)) {
            return Fail("the setting file cannot be read");
        }
        for (auto entry = stored.map.cbegin(); entry != stored.map.cend(); ++entry) {
            // insert replaces the value of a key already present, so the setting wins where it has
            // the key and the default stays where it does not.
            parameters.map.insert(entry.key(), *entry);
        }
    }
    QStringList ranged;
    // With both options given, the drawn values come second and replace the end values; ranged
    // then lists the keys twice, the drawn ones last, which is also the order in which --set would
    // let them win.
    if (parser.isSet(keysAtEndOption)) KeysAcrossTheirRanges(parameters, nullptr, ranged);
    if (parser.isSet(randomKeysOption)) {
        bool number = false;
        unsigned const seed = parser.value(randomKeysOption).toUInt(&number);
        // A negative seed fails here too, since toUInt refuses it.
        if (!number) return Fail("--random-keys takes a whole number");
        std::mt19937 random(seed);
        KeysAcrossTheirRanges(parameters, &random, ranged);
    }
    // Comes before --set and --repeat-layers, so neither shows in the printed lines. The photos
    // and --out are still required, as they are checked further up.
    if (parser.isSet(printKeysOption)) {
        for (QString const& line : ranged) std::printf("%s\n", qPrintable(line));
        return 0;
    }
    for (QString const& assignment : parser.values(setOption)) {
        int const equals = assignment.indexOf(QLatin1Char('='));
        // Only the first equals sign counts, so a value may hold more of them. Text without one
        // gives -1 and is refused by the same test.
        if (equals != 4) return Fail("an override is KEY=value with a four-character key");
        int const key = KeyOf(assignment.left(4));
        auto const type =
            static_cast<QMetaType::Type>(ParameterTypeRegistry::single.GetTypeForKey(key));
        // The key's registered type decides how the text is read; the value starts at index 5,
        // after four characters and the equals sign. When a key is given twice, the later value
        // stays.
        QVariant const value = SettingValueFromText(type, assignment.mid(5));
        if (!value.isValid()) return Fail("an override names an unknown key or a bad value");
        parameters.map.insert(key, value);
    }
    if (parser.isSet(repeatLayersOption)) {
        // Text that is no number reads as 0 and is refused with the counts below 1.
        int const layers = parser.value(repeatLayersOption).toInt();
        if (layers < 1) return Fail("--repeat-layers takes a count of at least 1");
        for (char const* key : {"TFly", "MEly", "LLly"}) {
            int const k = KeyOf(QLatin1String(key));
            // Runs after the overrides, so a list given with --set is repeated too. A key the map
            // lacks reads as an empty text, which is then stored under it.
            parameters.map.insert(k, RepeatedLayers(parameters.map.value(k).toString(), layers));
        }
    }

    QStringList paths;
    int const upscale = parser.value(upscaleOption).toInt();
    bool const sixteen = parser.isSet(sixteenOption);
    for (QString const& photo : photos) {
        QString const path = QFileInfo(photo).absoluteFilePath();
        try {
            // The copies go into the output folder, and before the clock starts, so making them is
            // not in the batch's seconds. The peak memory printed at the end covers the whole
            // process and does include it.
            paths.append(upscale > 0 || sixteen ? PreparedCopy(path, upscale, sixteen, out) : path);
        } catch (ImageIOException const& error) {
            // One photo that fails here ends the run before any is rendered, so the figures never
            // cover just a part of the photos named.
            std::fprintf(stderr, "render_photos: %s: %s\n", qPrintable(path),
                         qPrintable(error.message));
            return 2;
        }
    }
    QList<int> ids;
    // Connected before addFiles, because the ids are learned only from this signal. Each signal
    // replaces the list rather than adding to it, so the code below counts on one signal that
    // names all the photos.
    QObject::connect(&host, &StandaloneHostAdapter::FilesAdded,
                     [&ids](QList<int> added) { ids = added; });
    host.addFiles(paths);
    for (int const id : ids) host.SetParametersMap(id, parameters);
    if (parser.isSet(seedOption)) {
        bool number = false;
        int seed = parser.value(seedOption).toInt(&number);
        if (!number) return Fail("the seed is a whole number");
        // With --seed 7 three photos get 7, 8 and 9, in the order of their ids. The entry is read,
        // changed and written back whole, so its other attributes stay as they were.
        for (int const id : ids) {
            ImageInQueue entry = host.GetSourceImageAttributes(id);
            entry.randomSeed = seed++;
            host.SetSourceImageAttributes(id, entry);
        }
    }

    // As the program's box before a batch: layers whose pictures cannot be
    // used (missing, damaged, outside the data folders) are named, not left
    // out unsaid.
    if (QString const leftOut = LeftOutLayerPicturesText(ids); !leftOut.isEmpty()) {
        // Only a warning: the batch still runs. It goes to stderr, apart from the figures on
        // stdout.
        std::fprintf(stderr, "%s\n", qPrintable(leftOut));
    }
    // Prints the pool's actual limit, so a run without --threads still records how many threads it
    // could use.
    std::printf("filter %s, %d threads, output length %d\n", qPrintable(live->GetFilterName()),
                Executor::Pool().maxThreadCount(), parser.value(lengthOption).toInt());
    render_photos::TimedSaveDelegate delegate(out, parser.value(lengthOption).toInt(),
                                              parser.value(formatOption));
    QElapsedTimer total;
    // Started after all set-up, so the seconds are those of the batch alone.
    total.start();
    int const result = host.RenderAllImagesWithDelegate(&delegate, ids);
    double const seconds = total.nsecsElapsed() / 1e9;
    // The delegate's collected text is filled while the batch runs, when it is told that all
    // images are finished, so it can be read only after the call above.
    if (!delegate.collected.isEmpty()) std::printf("%s\n", qPrintable(delegate.collected));
    rusage usage{};
    // Linux gives ru_maxrss in KiB, hence the division by 1024 below: 512000 prints as 500.0.
    getrusage(RUSAGE_SELF, &usage);
    // The pool's threads that have run (those idle for long go): a render
    // that fits only on fewer threads than the pool has starts no more.
    std::printf("result %d, %d photos in %.2f s, peak memory %.1f MB, %d pool threads\n", result,
                static_cast<int>(ids.size()), seconds, usage.ru_maxrss / 1024.0,
                Executor::PoolThreadsRunning());
    // Told before the program's objects go, whatever their end takes.
    std::fflush(stdout);
    // The live filter was made with the host and under the identity, so it goes first, while both
    // are still there.
    DeleteGeneralFilter(live);
    SetProductIdentity(nullptr);
    return result == 0 ? 0 : 1;
}
