/*
 * Builds the surroundings a filter dialog needs in a test: a host with a queue of generated
 * photos, a temporary settings tree, a pinned locale and a live filter. DialogTest's constructor
 * sets these up in a fixed order and its destructor takes the live filter down first. Dialogs are
 * then made on request and read their photos and parameter sets through QueueHost. Two helpers
 * deal with what happens later in the event loop: SelectionsMade() waits for the settings trees,
 * and ModalBoxCloser keeps modal boxes from blocking a test.
 */
#include "DialogTestKit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "dialog/CheckboxControl.h"
#include "dialog/IntSliderControl.h"
#include "film/FilmFilters.h"
#include "imaging/ScaleImage.h"
#include "platform/SystemLocale.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingWriter.h"

namespace dialog_test {

namespace {

constexpr int kPhotoWidth = 360;
constexpr int kPhotoHeight = 240;

// A sky over a meadow with a sun: enough structure to see a look on.
std::shared_ptr<Image<unsigned char>> MakePhoto() {
    auto photo = std::make_shared<Image<unsigned char>>(PixelOrganization(kColorSpaceRGB, 3, false),
                                                        IntRect(0, 0, kPhotoWidth, kPhotoHeight));
    for (int y = 0; y < kPhotoHeight; ++y) {
        // Fetched anew for each row, so the loop does not depend on rows lying back to back in
        // memory.
        unsigned char* p = photo->At(0, y);
        for (int x = 0; x < kPhotoWidth; ++x, p += 3) {
            // The horizon is at row 144 of 240. The sun, a disc of radius 28 around (260, 60),
            // lies wholly above it and is tested first, or the sky would paint over it.
            bool const sky = y < kPhotoHeight * 3 / 5;
            int const dx = x - 260;
            int const dy = y - 60;
            bool const sun = dx * dx + dy * dy < 28 * 28;
            if (sun) {
                p[0] = 250, p[1] = 220, p[2] = 120;
            } else if (sky) {
                p[0] = static_cast<unsigned char>(90 + y / 2);
                p[1] = static_cast<unsigned char>(140 + y / 3);
                p[2] = 230;
            } else {
                // The remainders keep red within 40 to 79 and green within 120 to 179, a
                // repeatable texture that cannot overflow a byte.
                p[0] = static_cast<unsigned char>(40 + (x * 7 + y * 3) % 40);
                p[1] = static_cast<unsigned char>(120 + (x * 3 + y * 5) % 60);
                p[2] = 50;
            }
        }
    }
    return photo;
}

}  // namespace

QueueHost::QueueHost()
    : TestHostAdapter(PixelOrganization(kColorSpaceRGB, 3, false),
                      IntRect(0, 0, kPhotoWidth, kPhotoHeight), 1),
      photo(MakePhoto()) {}

// Maps the whole photo onto the requested size, so 180 by 120 gives it at half scale. The
// requested interpolation is ignored in favour of sinc, which keeps the pixels independent of the
// quality a caller picks.
ZkResult QueueHost::ReadScaledInputPixels(Image<unsigned char>& destination,
                                          Vector2<int> const& size, Interpolation) {
    if (destination.Bounds().IsEmpty()) return kZkSuccess;
    ZkImageUtils::ScaleImage<unsigned char>(destination, *photo, photo->Bounds(),
                                            IntRect(0, 0, size.x, size.y),
                                            ZkImageUtils::kInterpolateSinc);
    return kZkSuccess;
}

bool QueueHost::SetCurrentImage(int id, bool) {
    // Recorded before the checks, so refused attempts are listed too; a refusal leaves the current
    // photo as it was.
    madeCurrent << id;
    if (!entries.contains(id) || unreadable.contains(id)) return false;
    current = id;
    return true;
}

void QueueHost::SetParametersMap(int id, FilterParametersMap const& set) {
    // The check matters because operator[] would insert an unknown id and so lengthen the queue.
    if (entries.contains(id)) entries[id].parameters = set;
}

FilterParametersMap QueueHost::GetParametersMap(int id) const {
    return entries.value(id).parameters;
}

void QueueHost::SetSourceImageAttributes(int id, ImageInQueue const& entry) {
    // Replaces the whole entry, including the parameter set stored by SetParametersMap().
    if (entries.contains(id)) entries[id] = entry;
}

QString QueueHost::GetDocumentName() {
    return current < 0 ? QString() : QFileInfo(entries.value(current).path).fileName();
}

// Does not make any photo current, so current stays -1 until SetCurrentImage() succeeds. Queueing
// an id again replaces its entry and drops its stored parameters. Id 1 gets the seed 1001.
void QueueHost::Queue(QList<int> const& ids) {
    for (int const id : ids) {
        ImageInQueue entry;
        entry.path = QStringLiteral("/photos/meadow-%1.jpg").arg(id);
        entry.randomSeed = 1000 + id;
        entries.insert(id, entry);
    }
}

bool SelectionsMade(FilterDialog const& dialog) {
    return WaitUntil([&dialog] {
        // Searched again on each check, so trees created during the wait count as well; a dialog
        // without trees passes at once.
        for (auto const* tree : dialog.findChildren<SettingsTreeWidget*>()) {
            if (tree->SelectionPending()) return false;
        }
        return true;
    });
}

ModalBoxCloser::ModalBoxCloser() {
    // With this object as context, a pending timer dies with it and cannot call Poll() on a
    // destroyed closer.
    QTimer::singleShot(0, this, [this] { Poll(); });
}

void ModalBoxCloser::Poll() {
    // Runs inside the box's own event loop, which is how it gets a turn while exec() blocks the
    // test. It closes one box per pass, and the next follows 10 ms later.
    if (QWidget* const modal = QApplication::activeModalWidget()) {
        titles << modal->windowTitle();
        // A dialog without a text property adds an empty string, so titles and texts keep matching
        // positions.
        texts << modal->property("text").toString();
        modal->close();
    }
    QTimer::singleShot(10, this, [this] { Poll(); });
}

DialogTest::DialogTest() {
    // The names come first because a default QSettings derives its storage place from them;
    // clearing it removes what an earlier run left.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
    QSettings().clear();
    platform::OverrideSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Redirects per-user data before the scope is made and before the user folder is first asked
    // for.
    dataHomeVariable.emplace("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    RegisterFilmFilters();
    RegisterSettingsStore();
    // EXPECT and not ASSERT: the fatal form contains a return statement that a constructor does
    // not allow.
    EXPECT_TRUE(QDir(shared.path()).mkpath(QStringLiteral("Tarnwick/Velmo/ColorFilm")));
    scope.emplace(shared.path(), kColorFilm);
    scope->live->host = &host;
    host.Queue({1});
    // The densities 5, 30 and 60 differ, so a test can tell from the density alone which setting
    // was applied.
    WriteSetting(false, QString(), QStringLiteral("Neutral"), 5);
    WriteSetting(false, QStringLiteral("Portraits"), QStringLiteral("Soft"), 30);
    WriteSetting(true, QString(), QStringLiteral("Mine"), 60);
}

DialogTest::~DialogTest() {
    // The live filter holds a pointer to host, so it goes while host still exists and before the
    // locale and settings are reset.
    scope.reset();
    platform::OverrideSystemLocale(std::nullopt);
    QSettings().clear();
}

std::unique_ptr<FilterDialog> DialogTest::MakeDialog() {
    auto dialog = std::make_unique<FilterDialog>(nullptr);
    dialog->Init();
    return dialog;
}

std::unique_ptr<LookDialog> DialogTest::MakeLookDialog() {
    auto dialog = std::make_unique<LookDialog>();
    dialog->Init();
    return dialog;
}

void LookDialog::InitParameterControls() {
    // Made without a parent: addTab() below takes the page over, and the layouts make the group
    // and the controls its descendants.
    auto* const page = new QWidget();
    auto* const column = new QVBoxLayout(page);
    auto* const group = new QGroupBox(QStringLiteral("Color Filter"));
    auto* const inGroup = new QVBoxLayout(group);
    // Uses the same keys as kDensity, kWarmth and kPreserve in DialogTest. The three member
    // pointers stay null until this method has run.
    density = new IntSliderControl("CFfd"_key, QStringLiteral("Filter Density"), QString(), 0, 100);
    warmth =
        new IntSliderControl("CFwa"_key, QStringLiteral("Cooling/Warming"), QString(), -100, 100);
    preserve = new CheckboxControl("CFpb"_key, QStringLiteral("Preserve Brightness"), QString());
    for (ParameterControl* control :
         {static_cast<ParameterControl*>(density), static_cast<ParameterControl*>(warmth),
          static_cast<ParameterControl*>(preserve)}) {
        RegisterParameterControl(control);
        inGroup->addWidget(control);
    }
    column->addWidget(group);
    column->addStretch();
    tabArea->addTab(page, QStringLiteral("Color"));
}

QString DialogTest::FactoryFolder() const {
    return shared.filePath(QStringLiteral("Tarnwick/Velmo/ColorFilm"));
}

QString DialogTest::UserFolder() const {
    return scope->live->GetUserSettingsFolderPath() + QStringLiteral("/ColorFilm");
}

void DialogTest::WriteSetting(bool user, QString const& category, QString const& name,
                              int density) {
    FilterParameters set;
    // Fills in the defaults, so it has to come before the density is set or it would overwrite it.
    scope->live->filter->InitializeParameters(set);
    set.SetParameter(kDensity, density);
    SettingsTreeWidget::UpdateSettingName(set, name, category, QString());
    QString const folder = user ? UserFolder() : FactoryFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The path function gets the parent folder and the name ColorFilm separately, so path() strips
    // that last part from the folder first.
    QString const path = SettingsTreeWidget::PathFromCategoryAndName(
        category, name, QFileInfo(folder).path(), QStringLiteral("ColorFilm"));
    ASSERT_TRUE(XMLSettingWriter().WriteSettingsToFile(path, set)) << path.toStdString();
}

}  // namespace dialog_test
