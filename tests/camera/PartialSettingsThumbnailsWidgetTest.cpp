// The Film, Mood and Frame look strips over the real factory looks and a real
// photo on the program's own host: their order, choosing looks, the switches,
// following the parameters, thumbnails rendered call by call, random looks,
// and the guarded cases (empty categories, twin names, no source, failed and
// cancelled renders).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidgetItem>
#include <QWheelEvent>
#include <cmath>
#include <exception>
#include <optional>

#include "camera/LookNameDelegate.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/ScalingBackgroundWidget.h"
#include "camera/myPushButton.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "film/FilmFilters.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/support/HeldFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/RenderException.h"
#include "platform/SystemLocale.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTreeWidget.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace {

using Strips = PartialSettingsThumbnailsWidget;
using velmo::test::OutputPath;

constexpr int kVelmo = 2;
constexpr int kFilmGate = "CBfi"_key;
constexpr int kMoodGate = "CBln"_key;
constexpr int kFrameGate = "CBfr"_key;
constexpr int kFilmName = "PSfi"_key;
constexpr int kMoodName = "PSln"_key;
constexpr int kFrameName = "PSfr"_key;

QStringList const kFilmOrder{"Bypass",  "Desaturated", "Faded",       "Yellowed", "Teal",
                             "Velvet",  "Oldachrome",  "Flash SX-70", "2 Strip",  "Ultra Contrast",
                             "Emerald", "Overexposed", "Flash Blue",  "Inflamed"};
QStringList const kMoodOrder{"Crisp",        "Crunchy",    "Fine Grain", "Gritty",
                             "Pushed",       "Glamour",    "Dreamy",     "Cheap Lens",
                             "Plastic Lens", "Light Leak", "Sunburn",    "Enlargement"};
QStringList const kFrameOrder{"Vignette",  "Coffee",  "Peeled",    "Viewfinder", "Dirty",
                              "Film Code", "Grunge",  "Telescope", "Portrait",   "Negative",
                              "Crumpled",  "Scallop", "Burn"};

// Counts the renders a filter began.
class CountingFilter : public framework_test::MinimalFilter {
public:
    int renders = 0;
};

// A failure other than memory or a cancel.
struct RenderBroke : std::exception {};

// A filter whose every render ends with the exception given: out of memory
// gives -108, any other failure -1, a cancel 1.
template <class Failure>
class FailingFilter : public CountingFilter {
public:
    FailingFilter() { failing.stages.push_back(std::make_shared<Stage>(this, &failing)); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return failing; }

private:
    struct Task : RenderStageTask<unsigned char> {
        using RenderStageTask::RenderStageTask;
        void Process() override { throw Failure(); }
    };
    struct Stage : RenderStage<unsigned char> {
        Stage(FailingFilter* filter, RenderPipeline<unsigned char>* pipeline)
            : RenderStage(pipeline), filter(filter) {}
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
            int, RenderParameters<unsigned char>* parameters) override {
            ++filter->renders;
            return {std::make_shared<Task>(this, parameters)};
        }
        FailingFilter* filter;
    };
    RenderPipeline<unsigned char> failing{this};
};

QStringList RowNames(MultipleThumbnailsWidget const* strip) {
    QStringList names;
    for (int row = 0; row < strip->count(); ++row) names << strip->item(row)->text();
    return names;
}

QImage Icon(MultipleThumbnailsWidget const* strip, int row) {
    int const size = strip->GetMaximumItemSize();
    return strip->item(row)->icon().pixmap(QSize(size, size), QIcon::Normal).toImage();
}

// Every icon of the three strips, strip by strip.
using Icons = std::vector<std::vector<QImage>>;
Icons AllIcons(Strips const& strips) {
    Icons icons(Strips::kGroupCount);
    for (int g = 0; g < Strips::kGroupCount; ++g) {
        MultipleThumbnailsWidget const* strip = strips.GetGroup(Strips::Group(g)).strip;
        for (int row = 0; row < strip->count(); ++row) icons[g].push_back(Icon(strip, row));
    }
    return icons;
}

// (group, row) of every icon that differs between two pictures of the strips.
using Cells = QList<QPair<int, int>>;
Cells Changed(Icons const& before, Icons const& after) {
    Cells changed;
    for (std::size_t g = 0; g < before.size(); ++g) {
        for (std::size_t row = 0; row < before[g].size(); ++row) {
            if (before[g][row] != after[g][row]) changed << qMakePair(int(g), int(row));
        }
    }
    return changed;
}

// Starts the next thumbnail and waits until its picture has arrived; false
// when none waits.
bool RenderNext(Strips& strips) {
    if (!strips.ProcessOneDirtyThumbnail()) return false;
    EXPECT_TRUE(velmo::test::WaitUntil([&strips] { return !strips.RenderingThumbnail(); }));
    return true;
}

// Renders every waiting thumbnail; the calls it took.
int RenderAll(Strips& strips) {
    int calls = 0;
    while (RenderNext(strips)) ++calls;
    return calls;
}

class LookStripsTest : public testing::Test {
protected:
    LookStripsTest() {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        QSettings().clear();
        platform::OverrideSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        RegisterFilmFilters();
        RegisterSettingsStore();
        qRegisterMetaType<QTreeWidgetItem*>();
        scope.emplace(QStringLiteral(VELMO_TEST_DATA_DIR), kVelmo);
        scope->live->host = &host;
        tree = std::make_unique<SettingsTreeWidget>(kFactorySettings);
    }

    ~LookStripsTest() override {
        strips.reset();
        tree.reset();
        host.DestroyImagePyramid();
        scope.reset();
        platform::OverrideSystemLocale(std::nullopt);
        QSettings().clear();
    }

    // A real photo, made small so the tests stay quick, queued and current.
    void OpenPhoto() {
        QImage const photo(QStringLiteral("/usr/share/backgrounds/mate/nature/GreenMeadow.jpg"));
        ASSERT_FALSE(photo.isNull());
        QString const path = folder.filePath(QStringLiteral("GreenMeadow.jpg"));
        ASSERT_TRUE(photo.scaledToWidth(600, Qt::SmoothTransformation).save(path, "JPG", 92));
        host.addFiles({path});
        ASSERT_TRUE(host.SetCurrentImage(host.GetAllIDs().first(), true));
    }

    // The strips as the main working window makes them, at the backdrop's
    // natural size.
    Strips& MakeStrips(std::shared_ptr<Filter> filter = GeneralFilter::CreateFilter(kVelmo)) {
        auto const transparent =
            std::make_shared<QImage>(QStringLiteral(":/icons/thumbnail_transparent.png"));
        strips = std::make_unique<Strips>(
            nullptr, 50, tree.get(), &host, std::move(filter), Strips::StripStyleSheet(),
            transparent, transparent,
            std::make_shared<QImage>(QStringLiteral(":/icons/squiggley_camera.png")));
        strips->resize(389, 1059);
        strips->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(strips.get()));
        return *strips;
    }

    MultipleThumbnailsWidget* Strip(Strips::Group group) const {
        return strips->GetGroup(group).strip;
    }

    // Factory tree items of a category made by hand, pointing at no file.
    QTreeWidgetItem* AddCategory(QString const& name, QStringList const& settings) {
        auto* const category = new QTreeWidgetItem(QStringList{name});
        for (QString const& setting : settings) {
            auto* const child = new QTreeWidgetItem(QStringList{setting});
            child->setData(0, Qt::UserRole, folder.filePath(setting + ".f1s"));
            category->addChild(child);
        }
        tree->addTopLevelItem(category);
        return category;
    }

    QTemporaryDir folder;
    StandaloneHostAdapter host;
    std::optional<framework_test::LiveFilterScope> scope;
    std::unique_ptr<SettingsTreeWidget> tree;
    std::unique_ptr<Strips> strips;
};

TEST_F(LookStripsTest, StripsListTheFactoryLooksInTheirOrder) {
    Strips& made = MakeStrips();
    EXPECT_EQ(RowNames(Strip(Strips::kFilm)), kFilmOrder);
    EXPECT_EQ(RowNames(Strip(Strips::kLens)), kMoodOrder);
    EXPECT_EQ(RowNames(Strip(Strips::kFrame)), kFrameOrder);
    for (int g = 0; g < Strips::kGroupCount; ++g) {
        Strips::PartialSettingsGroup const& group = made.GetGroup(Strips::Group(g));
        ASSERT_TRUE(group.category);
        // Every row's id is the child index of its setting.
        for (int row = 0; row < group.strip->count(); ++row) {
            int const id = group.strip->item(row)->data(Qt::UserRole).toInt();
            EXPECT_EQ(group.category->child(id)->text(0), group.strip->item(row)->text());
        }
    }
    EXPECT_EQ(made.GetGroup(Strips::kLens).name, "Mood");
    // The neutral base: every default with the factory "Neutral" over it.
    FilterParameters const neutral(made.NeutralBaseSet());
    EXPECT_EQ(neutral.GetParameter<QString>(kFilmName), "Neutral");
    EXPECT_TRUE(neutral.GetParameter<bool>(kMoodGate));
    EXPECT_FALSE(neutral.map.value("SEus"_key).toBool());
    EXPECT_TRUE(neutral.map.contains("SEus"_key));
}

// In German every strip holds the looks it holds in English, in the same
// order, and each shows its German name: the categories and the looks keep
// their own names whatever language the window speaks.
TEST_F(LookStripsTest, GermanStripsHoldTheSameLooksInTheSameOrder) {
    OpenPhoto();
    std::vector<QList<int>> englishIds;
    MakeStrips();
    for (int g = 0; g < Strips::kGroupCount; ++g) {
        MultipleThumbnailsWidget const* const strip = Strip(Strips::Group(g));
        englishIds.emplace_back();
        for (int row = 0; row < strip->count(); ++row) {
            englishIds.back() << strip->item(row)->data(Qt::UserRole).toInt();
        }
    }
    strips.reset();

    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    auto const english = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });
    platform::OverrideSystemLocale(QLocale(QLocale::German, QLocale::Germany));
    tree = std::make_unique<SettingsTreeWidget>(kFactorySettings);
    Strips& made = MakeStrips();
    QStringList const* const orders[] = {&kFilmOrder, &kMoodOrder, &kFrameOrder};
    for (int g = 0; g < Strips::kGroupCount; ++g) {
        Strips::PartialSettingsGroup const& group = made.GetGroup(Strips::Group(g));
        ASSERT_TRUE(group.category) << g;
        QList<int> ids;
        QStringList looks;
        QStringList shown;
        for (int row = 0; row < group.strip->count(); ++row) {
            int const id = group.strip->item(row)->data(Qt::UserRole).toInt();
            ids << id;
            looks << group.category->child(id)->text(0);
            shown << group.strip->item(row)->text();
        }
        EXPECT_EQ(ids, englishIds[g]) << g;
        EXPECT_EQ(looks.join(", ").toStdString(), orders[g]->join(", ").toStdString());
        QStringList translated;
        for (QString const& look : *orders[g]) {
            translated << QCoreApplication::translate("PartialSettingsThumbnailsWidget",
                                                      look.toUtf8().constData());
        }
        EXPECT_EQ(shown.join(", ").toStdString(), translated.join(", ").toStdString());
    }
    EXPECT_EQ(made.GetGroup(Strips::kLens).name, QString::fromUtf8("Stimmung"));
    EXPECT_EQ(Strip(Strips::kLens)->item(0)->text(), QString::fromUtf8("Knackig"));
    EXPECT_EQ(Strip(Strips::kFrame)->item(2)->text(), QString::fromUtf8("Abgezogen"));

    // Following the parameters and choosing speak of the looks' own names.
    QSignalSpy loads(&made, &Strips::LoadSetting);
    made.SetValueWithKey(kMoodName, QStringLiteral("Dreamy"));
    EXPECT_EQ(Strip(Strips::kLens)->currentItem()->text(), QString::fromUtf8("Verträumt"));
    made.GetGroup(Strips::kLens).nextButton->click();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0][0].value<QTreeWidgetItem*>()->text(0), "Cheap Lens");

    QFile styles(QStringLiteral(VELMO_TEST_DATA_DIR "/Tarnwick/Velmo/Styles.txt"));
    ASSERT_TRUE(styles.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styles.readAll()));
    made.UpdateForNewImage();
    RenderAll(made);
    made.grab().save(OutputPath(QStringLiteral("look_strips_german.png")));
    qApp->setStyleSheet(QString());
}

// In the program's own style every look's name is read whole under its
// thumbnail: a long name is set smaller, and one that still does not fit on
// a small window is cut at its end, never in its middle.
TEST_F(LookStripsTest, EveryLookNameIsReadWholeOrCutAtItsEnd) {
    Strips& made = MakeStrips();
    QFile styles(QStringLiteral(VELMO_TEST_DATA_DIR "/Tarnwick/Velmo/Styles.txt"));
    ASSERT_TRUE(styles.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styles.readAll()));
    for (QSize const size : {QSize(389, 1059), QSize(260, 708)}) {
        made.resize(size);
        QApplication::processEvents();
        bool const roomy = size.width() > 300;
        for (Strips::Group const group : {Strips::kFilm, Strips::kLens, Strips::kFrame}) {
            MultipleThumbnailsWidget* const strip = Strip(group);
            ASSERT_NE(qobject_cast<LookNameDelegate*>(strip->itemDelegate()), nullptr);
            EXPECT_EQ(strip->textElideMode(), Qt::ElideRight);
            for (int row = 0; row < strip->count(); ++row) {
                QStyleOptionViewItem option;
                option.font = strip->font();
                option.rect = strip->visualItemRect(strip->item(row));
                option.text = strip->item(row)->text();
                LookNameDelegate::FitName(option, strip);
                EXPECT_EQ(option.textElideMode, Qt::ElideRight);
                if (!roomy) continue;
                EXPECT_LE(QFontMetrics(option.font).horizontalAdvance(option.text),
                          LookNameDelegate::TextRoom(option, strip))
                    << option.text.toStdString() << " in " << option.rect.width();
            }
        }
        made.grab().save(OutputPath(
            QStringLiteral("look_strip_names_%1x%2.png").arg(size.width()).arg(size.height())));
    }
    qApp->setStyleSheet(QString());
}

TEST_F(LookStripsTest, SkinPlacesStripsAndButtonsOnTheBackdrop) {
    Strips& made = MakeStrips();
    // At its natural size the backdrop sits one pixel low.
    EXPECT_EQ(made.Background()->geometry(), QRect(0, 1, 389, 1059));
    EXPECT_EQ(Strip(Strips::kFilm)->geometry(), QRect(14, 70, 370, 282));
    EXPECT_EQ(Strip(Strips::kFrame)->geometry(), QRect(14, 755, 370, 282));
    EXPECT_EQ(made.GetGroup(Strips::kFilm).enableButton->pos(), QPoint(299, 13));
    EXPECT_EQ(made.GetGroup(Strips::kLens).previousButton->pos(), QPoint(24, 376));
    EXPECT_EQ(made.GetGroup(Strips::kFrame).nextButton->pos(), QPoint(57, 719));
    EXPECT_EQ(made.GetGroup(Strips::kFilm).nextButton->toolTip(), "Next film type");
    // Half the height: the backdrop keeps its proportions, left-aligned.
    made.resize(389, 530);
    QSize const scaled = QSize(389, 1059).scaled(389, 530, Qt::KeepAspectRatio);
    double const s = scaled.width() / 389.0;
    EXPECT_EQ(made.Background()->geometry(), QRect(QPoint(0, 1), scaled));
    EXPECT_EQ(Strip(Strips::kLens)->geometry(),
              QRect(int(14 * s), int(412 * s + 1), int(370 * s), int(282 * s)));
    EXPECT_EQ(made.GetGroup(Strips::kFrame).enableButton->pos(),
              QPoint(qRound(299 * s), qRound(698 * s) + 1));
    // From the bottom: strips, backdrop, buttons.
    QObjectList const children = made.children();
    int const backdrop = children.indexOf(made.Background());
    EXPECT_LT(children.indexOf(Strip(Strips::kFrame)), backdrop);
    EXPECT_GT(children.indexOf(made.GetGroup(Strips::kFilm).enableButton), backdrop);
}

TEST_F(LookStripsTest, ArrowsAndClicksAskForTheLook) {
    Strips& made = MakeStrips();
    QSignalSpy loads(&made, &Strips::LoadSetting);
    MultipleThumbnailsWidget* const film = Strip(Strips::kFilm);
    QTreeWidgetItem const* const films = made.GetGroup(Strips::kFilm).category;

    // Following the parameters selects without asking to load.
    made.SetValueWithKey(kFilmName, QStringLiteral("Teal"));
    EXPECT_EQ(film->currentRow(), 4);
    EXPECT_TRUE(loads.isEmpty());

    made.GetGroup(Strips::kFilm).nextButton->click();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0][0].value<QTreeWidgetItem*>()->text(0), "Velvet");
    EXPECT_EQ(loads[0][0].value<QTreeWidgetItem*>()->parent(), films);

    // The strips wrap round: previous from the first row is the last.
    made.SetValueWithKey(kFilmName, QStringLiteral("Bypass"));
    made.GetGroup(Strips::kFilm).previousButton->click();
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[1][0].value<QTreeWidgetItem*>()->text(0), "Inflamed");

    // A click on a thumbnail; a click on the current one again asks nothing.
    MultipleThumbnailsWidget* const mood = Strip(Strips::kLens);
    made.SetValueWithKey(kMoodName, QStringLiteral("Crisp"));
    auto const scrolled = [mood] {
        return mood->ScrollAnimation().state() == QAbstractAnimation::Stopped;
    };
    ASSERT_TRUE(velmo::test::WaitUntil(scrolled));
    // The next thumbnail shows in part, beside the centred current one.
    QRect const shown = mood->visualItemRect(mood->item(1)) & mood->viewport()->rect();
    ASSERT_FALSE(shown.isEmpty());
    QPoint const second = shown.center();
    QTest::mouseClick(mood->viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(loads.size(), 3);
    EXPECT_EQ(loads[2][0].value<QTreeWidgetItem*>()->text(0), "Crunchy");
    ASSERT_TRUE(velmo::test::WaitUntil(scrolled));
    QTest::mouseClick(mood->viewport(), Qt::LeftButton, {},
                      mood->visualItemRect(mood->currentItem()).center());
    EXPECT_EQ(loads.size(), 3);
}

TEST_F(LookStripsTest, AnUnknownLookChoosesARandomOneOfTheGroup) {
    Strips& made = MakeStrips();
    QSignalSpy loads(&made, &Strips::LoadSetting);
    MultipleThumbnailsWidget* const frame = Strip(Strips::kFrame);
    made.SetValueWithKey(kFrameName, QStringLiteral("Coffee"));
    for (int seed = 1; seed < 40; ++seed) {
        made.SeedRandomLooks(seed);
        int const before = frame->currentRow();
        int const loadsBefore = loads.size();
        made.SetValueWithKey(kFrameName, QStringLiteral("Sepia Border"));
        ASSERT_GE(frame->currentRow(), 0);
        if (frame->currentRow() == before) {
            EXPECT_EQ(loads.size(), loadsBefore);
        } else {
            ASSERT_EQ(loads.size(), loadsBefore + 1);
            EXPECT_EQ(loads.last()[0].value<QTreeWidgetItem*>()->text(0),
                      frame->currentItem()->text());
        }
    }
    EXPECT_GT(loads.size(), 30);
}

// The factory default names itself as every group's look: it is no look of
// any strip, so the strips show none and ask for none. The user's first
// choice in a strip without a current look is still asked for.
TEST_F(LookStripsTest, TheFactoryDefaultShowsNoLookAndAsksForNone) {
    Strips& made = MakeStrips();
    QSignalSpy loads(&made, &Strips::LoadSetting);
    MultipleThumbnailsWidget* const frame = Strip(Strips::kFrame);
    made.SetValueWithKey(kFrameName, QStringLiteral("Coffee"));
    ASSERT_EQ(frame->currentRow(), 1);
    for (int seed = 1; seed < 10; ++seed) {
        made.SeedRandomLooks(seed);
        made.SetValueWithKey(kFilmName, QStringLiteral("Neutral"));
        made.SetValueWithKey(kMoodName, QStringLiteral("Neutral"));
        made.SetValueWithKey(kFrameName, QStringLiteral("Neutral"));
    }
    EXPECT_TRUE(loads.isEmpty());
    for (int g = 0; g < Strips::kGroupCount; ++g) {
        MultipleThumbnailsWidget const* const strip = Strip(Strips::Group(g));
        EXPECT_EQ(strip->currentRow(), -1) << g;
        EXPECT_TRUE(strip->selectedItems().isEmpty()) << g;
    }
    // Back to a look of the strip: shown, not asked for.
    made.SetValueWithKey(kFrameName, QStringLiteral("Coffee"));
    EXPECT_EQ(frame->currentRow(), 1);
    EXPECT_TRUE(loads.isEmpty());
    made.SetValueWithKey(kFrameName, QStringLiteral("Neutral"));

    // From no look, the next arrow asks for the first look, the previous
    // arrow for the last, a click for the look clicked.
    made.GetGroup(Strips::kFilm).nextButton->click();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0][0].value<QTreeWidgetItem*>()->text(0), "Bypass");
    made.GetGroup(Strips::kLens).previousButton->click();
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[1][0].value<QTreeWidgetItem*>()->text(0), "Enlargement");
    QPoint const middle = frame->viewport()->rect().center();
    QListWidgetItem const* const clicked = frame->itemAt(middle);
    ASSERT_NE(clicked, nullptr);
    QTest::mouseClick(frame->viewport(), Qt::LeftButton, {}, middle);
    ASSERT_EQ(loads.size(), 3);
    EXPECT_EQ(loads[2][0].value<QTreeWidgetItem*>()->text(0), clicked->text());
    EXPECT_EQ(frame->currentItem(), clicked);
}

// A photo without a look of a group shows that strip from its start: the
// look of the photo before is neither chosen nor left in the middle.
TEST_F(LookStripsTest, WithoutALookAStripShowsItsFirstLooks) {
    Strips& made = MakeStrips();
    MultipleThumbnailsWidget* const frame = Strip(Strips::kFrame);
    auto const scrolled = [frame] {
        return frame->ScrollAnimation().state() == QAbstractAnimation::Stopped;
    };
    made.SetValueWithKey(kFrameName, QStringLiteral("Film Code"));
    ASSERT_TRUE(velmo::test::WaitUntil(scrolled));
    QPoint const middle = frame->viewport()->rect().center();
    ASSERT_EQ(frame->itemAt(middle), frame->currentItem());
    made.SetValueWithKey(kFrameName, QStringLiteral("Neutral"));
    ASSERT_TRUE(velmo::test::WaitUntil(scrolled));
    EXPECT_EQ(frame->currentItem(), nullptr);
    EXPECT_EQ(frame->visualItemRect(frame->item(0)).left(), 0);
    for (QListWidgetItem const* const shown : {frame->itemAt(middle), frame->item(0)}) {
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isSelected());
    }
    made.grab().save(OutputPath(QStringLiteral("look_strips_without_a_frame.png")));
}

// The wheel turns a strip as far as its first and its last look, centred
// as a drag leaves them, never on into an empty window.
TEST_F(LookStripsTest, TheWheelStopsAtTheFirstAndTheLastLook) {
    Strips& made = MakeStrips();
    made.SetValueWithKey(kFilmName, QStringLiteral("Velvet"));
    MultipleThumbnailsWidget* const film = Strip(Strips::kFilm);
    QWidget* const view = film->viewport();
    QPoint const middle = view->rect().center();
    auto const turn = [view, middle](int notches) {
        for (int k = 0; k < std::abs(notches); ++k) {
            QWheelEvent event(middle, view->mapToGlobal(middle), QPoint(),
                              QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &event);
        }
    };
    ASSERT_TRUE(velmo::test::WaitUntil(
        [film] { return film->ScrollAnimation().state() == QAbstractAnimation::Stopped; }));
    turn(-40);
    ASSERT_NE(film->itemAt(middle), nullptr);
    EXPECT_EQ(film->itemAt(middle)->text(), "Inflamed");
    EXPECT_EQ(film->visualItemRect(film->item(film->count() - 1)).center().x(), middle.x());
    made.grab().save(OutputPath(QStringLiteral("look_strips_wheeled_to_the_end.png")));
    turn(40);
    ASSERT_NE(film->itemAt(middle), nullptr);
    EXPECT_EQ(film->itemAt(middle)->text(), "Bypass");
    EXPECT_EQ(film->visualItemRect(film->item(0)).center().x(), middle.x());
    // The wheel only looks: the chosen look stays.
    EXPECT_EQ(film->currentItem()->text(), "Velvet");
}

TEST_F(LookStripsTest, SwitchesSendTheirGateKeysAndFollowTheParameters) {
    Strips& made = MakeStrips();
    QSignalSpy changes(&made, &Strips::ValueChanged);
    Strips::PartialSettingsGroup const& mood = made.GetGroup(Strips::kLens);

    made.SetValueWithKey(kMoodGate, false);
    EXPECT_FALSE(mood.enableButton->isChecked());
    EXPECT_FALSE(mood.strip->isEnabled());
    EXPECT_FALSE(mood.nextButton->isEnabled());
    EXPECT_FALSE(mood.previousButton->isEnabled());
    EXPECT_TRUE(mood.enableButton->isEnabled());
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toInt(), kMoodGate);
    EXPECT_EQ(changes[0][1], QVariant(false));
    made.SetValueWithKey(kMoodGate, false);
    EXPECT_EQ(changes.size(), 1);

    // The user's click on the Frame switch.
    made.GetGroup(Strips::kFrame).enableButton->click();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1][0].toInt(), kFrameGate);
    EXPECT_EQ(changes[1][1], QVariant(false));
    made.SetValueWithKey(kFrameGate, true);
    EXPECT_TRUE(Strip(Strips::kFrame)->isEnabled());
    EXPECT_EQ(changes.last()[1], QVariant(true));
    // Other keys change nothing.
    made.SetValueWithKey("CFfd"_key, 40);
    EXPECT_EQ(changes.size(), 3);
    EXPECT_TRUE(made.GetGroup(Strips::kFilm).enableButton->isChecked());
}

TEST_F(LookStripsTest, ThumbnailsFillInOneCallAtATimeNearestTheChoiceFirst) {
    OpenPhoto();
    Strips& made = MakeStrips();
    made.SetValueWithKey(kFilmName, QStringLiteral("Velvet"));  // row 5
    made.SetValueWithKey(kMoodName, QStringLiteral("Crisp"));
    made.SetValueWithKey(kFrameName, QStringLiteral("Vignette"));
    made.UpdateForNewImage();
    ASSERT_TRUE(made.ThumbnailSource().thumbnailImage);
    // The photo fills at most 90 % of an item's width.
    int const item = Strip(Strips::kFilm)->GetMaximumItemSize();
    IntRect const area = made.ThumbnailSource().thumbnailImage->Bounds();
    EXPECT_LE(area.Width(), int(item * 0.9 + 0.5));
    EXPECT_EQ(area.Width(), int(std::floor(600 * made.ThumbnailSource().thumbnailScale + 0.5)));

    Icons const defaults = AllIcons(made);
    Cells const expected{{Strips::kFilm, 5}, {Strips::kLens, 0}, {Strips::kFrame, 0},
                         {Strips::kFilm, 4}, {Strips::kLens, 1}, {Strips::kFrame, 1},
                         {Strips::kFilm, 6}};
    Icons before = defaults;
    for (auto const& next : expected) {
        ASSERT_TRUE(RenderNext(made));
        Icons const after = AllIcons(made);
        EXPECT_EQ(Changed(before, after), Cells{next});
        before = after;
    }
    RenderAll(made);
    EXPECT_EQ(Changed(defaults, AllIcons(made)).size(),
              kFilmOrder.size() + kMoodOrder.size() + kFrameOrder.size());
    // Only Frame thumbnails waiting: every call takes one of them.
    Strip(Strips::kFrame)->AddAllItemsToDirtyList();
    for (int call = 1; call <= 3; ++call) {
        ASSERT_TRUE(RenderNext(made));
        EXPECT_EQ(Strip(Strips::kFrame)->DirtyCount(), kFrameOrder.size() - call);
    }
    RenderAll(made);
    // The looks differ from one another.
    Icons const rendered = AllIcons(made);
    EXPECT_NE(rendered[Strips::kFilm][0], rendered[Strips::kFilm][1]);
    EXPECT_NE(rendered[Strips::kFrame][0], rendered[Strips::kFrame][1]);

    // Pictures in the program's own style.
    QFile styles(QStringLiteral(VELMO_TEST_DATA_DIR "/Tarnwick/Velmo/Styles.txt"));
    ASSERT_TRUE(styles.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styles.readAll()));
    made.grab().save(OutputPath(QStringLiteral("look_strips_389x1059.png")));
    // The Mood group switched off.
    made.SetValueWithKey(kMoodGate, false);
    made.resize(260, 708);
    RenderAll(made);
    made.grab().save(OutputPath(QStringLiteral("look_strips_260x708.png")));
    qApp->setStyleSheet(QString());

    // Another photo puts every thumbnail back to the default picture.
    made.UpdateForNewImage();
    EXPECT_EQ(Strip(Strips::kFilm)->DirtyCount(), kFilmOrder.size());
    EXPECT_EQ(Icon(Strip(Strips::kFilm), 3), defaults[Strips::kFilm][3]);
}

TEST_F(LookStripsTest, SeededRandomLooksRepeatAndFollowTheSwitches) {
    Strips& made = MakeStrips();
    made.SetValueWithKey(kFilmName, QStringLiteral("Faded"));
    made.SetValueWithKey(kMoodGate, false);
    made.SeedRandomLooks(2024);
    FilterParameters const first(made.GenerateRandomFullParametersMap());
    FilterParameters const second(made.GenerateRandomFullParametersMap());
    made.SeedRandomLooks(2024);
    FilterParameters const again(made.GenerateRandomFullParametersMap());
    EXPECT_EQ(first.map, again.map);
    EXPECT_NE(first.map, second.map);

    // Each group's look comes from its strip; the Film look is never the
    // current one here, whose category holds fourteen.
    EXPECT_TRUE(kFilmOrder.contains(first.GetParameter<QString>(kFilmName)));
    EXPECT_NE(first.GetParameter<QString>(kFilmName), "Faded");
    EXPECT_TRUE(kMoodOrder.contains(first.GetParameter<QString>(kMoodName)));
    EXPECT_TRUE(kFrameOrder.contains(first.GetParameter<QString>(kFrameName)));
    EXPECT_TRUE(first.GetParameter<bool>(kFilmGate));
    EXPECT_FALSE(first.GetParameter<bool>(kMoodGate));
    EXPECT_TRUE(first.GetParameter<bool>(kFrameGate));
    EXPECT_FALSE(first.GetParameter<bool>("SEus"_key));
    // Keys no look stores keep the neutral value.
    EXPECT_EQ(first.map.value("RndS"_key), made.NeutralBaseSet().map.value("RndS"_key));
}

TEST_F(LookStripsTest, EmptyCategoriesAndTwinNamesAreSafe) {
    tree->clear();
    // Film has no looks; Mood has two of one name; no Frame category.
    AddCategory(QStringLiteral("Film"), {});
    QTreeWidgetItem* const moods = AddCategory(QStringLiteral("Mood"), {"Crisp", "Zebra", "Crisp"});
    Strips& made = MakeStrips();
    EXPECT_EQ(Strip(Strips::kFilm)->count(), 0);
    EXPECT_EQ(RowNames(Strip(Strips::kLens)), (QStringList{"Crisp", "Crisp", "Zebra"}));
    EXPECT_EQ(made.GetGroup(Strips::kLens).order, (QList<int>{2, 0, 1}));
    EXPECT_EQ(made.GetGroup(Strips::kFrame).category, nullptr);

    // A look no category holds, with nothing to draw from.
    made.SetValueWithKey(kFilmName, QStringLiteral("Teal"));
    EXPECT_EQ(Strip(Strips::kFilm)->currentRow(), -1);
    // Random looks draw over every Mood row; the files are missing, so
    // nothing but the gates joins the (empty) neutral base.
    made.SetValueWithKey(kMoodName, QStringLiteral("Zebra"));
    for (int seed = 1; seed <= 50; ++seed) {
        made.SeedRandomLooks(seed);
        FilterParameters const look(made.GenerateRandomFullParametersMap());
        EXPECT_TRUE(look.GetParameter<bool>(kFilmGate));
        EXPECT_TRUE(look.GetParameter<bool>(kMoodGate));
        EXPECT_FALSE(look.map.contains(kFrameGate));
        EXPECT_FALSE(look.map.contains("SEus"_key));
    }
    // The twins both load when chosen.
    QSignalSpy loads(&made, &Strips::LoadSetting);
    Strip(Strips::kLens)->GotoNextImage();
    Strip(Strips::kLens)->GotoNextImage();
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0][0].value<QTreeWidgetItem*>(), moods->child(2));
    EXPECT_EQ(loads[1][0].value<QTreeWidgetItem*>(), moods->child(0));
}

TEST_F(LookStripsTest, WithoutASourceThumbnailsKeepTheDefaultPicture) {
    Strips& made = MakeStrips();
    Icons const defaults = AllIcons(made);
    // No photo was ever prepared: every waiting thumbnail is taken and keeps
    // the default picture.
    EXPECT_EQ(RenderAll(made), kFilmOrder.size() + kMoodOrder.size() + kFrameOrder.size());
    EXPECT_TRUE(Changed(defaults, AllIcons(made)).isEmpty());

    // The last photo left the queue: the strips start again from the default.
    OpenPhoto();
    made.UpdateForNewImage();
    RenderAll(made);
    EXPECT_FALSE(Changed(defaults, AllIcons(made)).isEmpty());
    QList<int> all = host.GetAllIDs();
    host.removeFiles(all);
    made.UpdateForNewImage();
    EXPECT_FALSE(made.ThumbnailSource().thumbnailImage);
    RenderAll(made);
    EXPECT_TRUE(Changed(defaults, AllIcons(made)).isEmpty());
}

TEST_F(LookStripsTest, FailedAndCancelledRendersShowTheDefaultPicture) {
    OpenPhoto();
    std::shared_ptr<CountingFilter> const failing[] = {
        std::make_shared<FailingFilter<std::bad_alloc>>(),
        std::make_shared<FailingFilter<RenderBroke>>(),
        std::make_shared<FailingFilter<RenderAbortException>>()};
    for (auto const& filter : failing) {
        Strips& made = MakeStrips(filter);
        made.UpdateForNewImage();
        Icons const defaults = AllIcons(made);
        for (int call = 0; call < 6; ++call) ASSERT_TRUE(RenderNext(made));
        EXPECT_EQ(filter->renders, 6);
        EXPECT_TRUE(Changed(defaults, AllIcons(made)).isEmpty());
    }
}

// A thumbnail renders off the window's thread: while its render is held, the
// window goes on answering and starts no other; its picture arrives once it
// is let go. A render of a photo that is no longer current is cancelled and
// its picture never shows; so is one still running when the strips go.
TEST_F(LookStripsTest, ThumbnailsRenderWhileTheWindowAnswers) {
    OpenPhoto();
    auto const filter = std::make_shared<framework_test::HeldFilter>();
    Strips& made = MakeStrips(filter);
    made.UpdateForNewImage();
    Icons const defaults = AllIcons(made);
    ASSERT_TRUE(made.ProcessOneDirtyThumbnail());
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return filter->started == 1; }));
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    EXPECT_TRUE(velmo::test::WaitUntil([&] { return answered; }));
    EXPECT_TRUE(made.ProcessOneDirtyThumbnail());
    EXPECT_TRUE(made.RenderingThumbnail());
    EXPECT_EQ(filter->renders, 1);
    EXPECT_EQ(Changed(defaults, AllIcons(made)), Cells{});
    filter->released = true;
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !made.RenderingThumbnail(); }));
    EXPECT_EQ(Changed(defaults, AllIcons(made)).size(), 1);
    EXPECT_FALSE(filter->onWindowThread);

    // Another photo: the held render is cancelled, and every thumbnail shows
    // the default picture until its own render ends.
    filter->released = false;
    ASSERT_TRUE(made.ProcessOneDirtyThumbnail());
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return filter->started == 2; }));
    made.UpdateForNewImage();
    EXPECT_FALSE(made.RenderingThumbnail());
    EXPECT_EQ(filter->cancelled, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Changed(defaults, AllIcons(made)), Cells{});

    // The strips go while a render is held: it is cancelled as they go.
    ASSERT_TRUE(made.ProcessOneDirtyThumbnail());
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return filter->started == 3; }));
    strips.reset();
    EXPECT_EQ(filter->cancelled, 2);
    QCoreApplication::processEvents();
}

}  // namespace
