// The look strips themselves: their groups, order, skin layout, choosing a
// look and the group switches. Their thumbnails and random looks are in
// PartialSettingsLookThumbnails.cpp.
#include "camera/PartialSettingsThumbnailsWidget.h"

#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTreeWidgetItem>
#include <array>
#include <span>

#include "camera/LookNameDelegate.h"
#include "camera/LookStripRules.h"
#include "camera/ScalingBackgroundWidget.h"
#include "camera/myPushButton.h"
#include "dialog/BatchThumbnails.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "dialog/ThumbnailRenders.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "settings/SettingsTreeWidget.h"

namespace {

// The looks of each group in the order the strips show them; settings not
// named here follow.
char const* const kFilmLooks[] = {
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Bypass"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Desaturated"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Faded"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Yellowed"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Teal"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Velvet"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Oldachrome"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Flash SX-70"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "2 Strip"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Ultra Contrast"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Emerald"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Overexposed"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Flash Blue"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Inflamed")};
// The spelling must equal the setting's name in the factory tree, since StripOrder compares whole
// names, case included. A name without a setting takes no row.
char const* const kMoodLooks[] = {
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Crisp"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Crunchy"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Fine Grain"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Gritty"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Pushed"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Glamour"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Dreamy"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Cheap Lens"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Plastic Lens"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Light Leak"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Sunburn"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Enlargement")};
// QT_TRANSLATE_NOOP leaves the English text in the array and only marks it for translation;
// ShownName translates it later. The context has to be this class's name, or its tr would not find
// the entry.
char const* const kFrameLooks[] = {
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Vignette"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Coffee"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Peeled"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Viewfinder"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Dirty"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Film Code"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Grunge"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Telescope"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Portrait"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Negative"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Crumpled"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Scallop"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Burn")};

// One group as the backdrop picture "frames/settings.png" (389 x 1059) draws
// it: its controls at skin positions, its strip in the window below them.
struct GroupSkin {
    // English text with two uses: part of the category's name in the factory tree, and the source
    // of the translated group name.
    char const* name;
    // Key of the parameter that holds the group's on/off state; it is both read from
    // SetValueWithKey and sent with ValueChanged.
    int gateKey;
    // Key of the parameter that holds the chosen look's name; SetValueWithKey selects the look by
    // it.
    int partialSettingKey;
    char const* previousTip;
    char const* nextTip;
    char const* switchTip;
    // The three button positions and stripTop are in pixels of the unscaled backdrop; resizeEvent
    // scales them.
    QPoint previous;
    QPoint next;
    QPoint enable;
    int stripTop;
    // Only a view of one of the arrays above, which last as long as the program.
    std::span<char const* const> order;
};

// The position in this array is the group's index everywhere: in groups, in the constructor's slot
// tables and in the Group values. Reordering the entries means reordering all of them.
std::array<GroupSkin, 3> const kGroups{{
    {QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Film"), "CBfi"_key, "PSfi"_key,
     "Previous film type", "Next film type", "Enable/disable film effects", QPoint(24, 32),
     QPoint(57, 32), QPoint(299, 12), 69, kFilmLooks},
    {QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Mood"), "CBln"_key, "PSln"_key,
     "Previous mood", "Next mood", "Enable/disable mood effects", QPoint(24, 375), QPoint(57, 375),
     QPoint(299, 355), 412, kMoodLooks},
    {QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Frame"), "CBfr"_key, "PSfr"_key,
     "Previous frame", "Next frame", "Enable/disable frame effects", QPoint(24, 718),
     QPoint(57, 718), QPoint(299, 698), 754, kFrameLooks},
}};

// A factory look shows its name in the user's language; any other look as
// its setting names it.
QString ShownName(std::span<char const* const> factoryLooks, QString const& name) {
    // The name alone decides, so a user's own setting that bears a factory look's name is shown
    // translated too.
    for (char const* look : factoryLooks) {
        if (name == QLatin1String(look)) return PartialSettingsThumbnailsWidget::tr(look);
    }
    return name;
}

// The strip's rectangle in backdrop pixels, shared by the groups, which differ only in stripTop.
// 14 + 370 = 384 leaves 5 of the 389 pixels at the right.
constexpr int kStripLeft = 14;
constexpr int kStripWidth = 370;
constexpr int kStripHeight = 282;
QString const kBackdrop = QStringLiteral("frames/settings.png");

}  // namespace

// Builds each group completely (strip, buttons, connections, category, order, placeholder tiles),
// then the parameters all looks start from, and the backdrop last. The tiles show the default
// picture until ProcessOneDirtyThumbnail has their looks rendered.
PartialSettingsThumbnailsWidget::PartialSettingsThumbnailsWidget(
    QWidget* parent, int stripSize, SettingsTreeWidget* factoryTree, IHostAdapter* host,
    std::shared_ptr<Filter> thumbnailFilter, QString const& stripStyleSheet,
    std::shared_ptr<QImage> normalBase, std::shared_ptr<QImage> selectedBase,
    std::shared_ptr<QImage> defaultThumbnail)
    : QWidget(parent),
      groups(kGroupCount),
      host(host),
      thumbnailFilter(std::move(thumbnailFilter)),
      defaultThumbnail(std::move(defaultThumbnail)),
      renders(new ThumbnailRenders(this)) {
    using Changed = void (PartialSettingsThumbnailsWidget::*)(int, int);
    using Toggled = void (PartialSettingsThumbnailsWidget::*)(bool);
    // Indexed like kGroups: the slots named Lens serve the second entry, the one named Mood.
    Changed const settingSlots[] = {&PartialSettingsThumbnailsWidget::OnFilmSettingChanged,
                                    &PartialSettingsThumbnailsWidget::OnLensSettingChanged,
                                    &PartialSettingsThumbnailsWidget::OnFrameSettingChanged};
    Toggled const stateSlots[] = {&PartialSettingsThumbnailsWidget::OnFilmSettingStateChanged,
                                  &PartialSettingsThumbnailsWidget::OnLensSettingStateChanged,
                                  &PartialSettingsThumbnailsWidget::OnFrameSettingStateChanged};
    // The gate key must be set before setChecked below, whose slot already emits ValueChanged with
    // it.
    for (int g = 0; g < kGroupCount; ++g) {
        groups[g].name = tr(kGroups[g].name);
        groups[g].gateKey = kGroups[g].gateKey;
    }
    for (int g = 0; g < kGroupCount; ++g) {
        GroupSkin const& skin = kGroups[g];
        PartialSettingsGroup& group = groups[g];
        group.strip =
            new MultipleThumbnailsWidget(this, stripSize, 0.0f, Qt::Horizontal, true, 1.2f, true);
        group.strip->SetSelectionMode(5);
        // Whichever strip reports a new size, the slot renews the pictures of all groups, using
        // the film strip's item size.
        connect(group.strip, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this,
                &PartialSettingsThumbnailsWidget::MaximumItemSizeChanged);
        if (!stripStyleSheet.isEmpty()) group.strip->UpdateStyleSheet(stripStyleSheet);
        group.strip->UpdateThumbnailBaseTexture(normalBase, selectedBase);
        // Neither Tab nor a click can give the strip the keyboard focus.
        group.strip->setFocusPolicy(Qt::NoFocus);
        // Look names are read whole: shrunk to fit, else cut at their end.
        group.strip->setItemDelegate(new LookNameDelegate(group.strip));
        group.strip->setTextElideMode(Qt::ElideRight);

        group.previousButton = new myPushButton(this, QStringLiteral("settings_left"),
                                                skin.previousTip, skin.previous, false);
        group.nextButton = new myPushButton(this, QStringLiteral("settings_right"), skin.nextTip,
                                            skin.next, false);
        group.enableButton = new myPushButton(this, QStringLiteral("setting_switch"),
                                              skin.switchTip, skin.enable, true);

        connect(group.strip, &MultipleThumbnailsWidget::CurrentItemChangedSignal, this,
                settingSlots[g]);
        // Complements the connection above with the step from no current look to a first one. The
        // lambda keeps the index and not the local reference, which ends with this pass of the
        // loop.
        connect(group.strip, &QListWidget::currentItemChanged, this,
                [this, g](QListWidgetItem* current, QListWidgetItem* previous) {
                    OnFirstLookChosen(groups[g], current, previous);
                });
        // Must come before setChecked, or the starting state would go unreported. The slot enables
        // the strip and both arrow buttons, so these must exist by now.
        connect(group.enableButton, &QAbstractButton::toggled, this, stateSlots[g]);
        // Runs the state slot once: the group starts enabled.
        group.enableButton->setCheckable(true);
        // A button that is not checkable ignores setChecked, hence setCheckable first.
        group.enableButton->setChecked(true);
        connect(group.previousButton, &QAbstractButton::clicked, group.strip,
                &MultipleThumbnailsWidget::GotoPreviousImage);
        connect(group.nextButton, &QAbstractButton::clicked, group.strip,
                &MultipleThumbnailsWidget::GotoNextImage);

        // The factory looks keep their own names in every language: the
        // category and the order are found by those, not by what is shown.
        if (factoryTree) {
            // Searches top-level items only, as Qt::MatchRecursive is not given, and ignores case.
            // The name may be just a part of the item's text.
            QList<QTreeWidgetItem*> const found =
                factoryTree->findItems(QLatin1String(skin.name), Qt::MatchContains, 0);
            // Of several matches the last one counts. Without a match the strip stays empty, and
            // the methods that need a category return early or skip the group.
            if (!found.isEmpty()) group.category = found.last();
        }
        if (group.category) {
            QStringList names;
            for (int child = 0; child < group.category->childCount(); ++child) {
                names << group.category->child(child)->text(0);
            }
            QStringList fixed;
            for (char const* look : skin.order) fixed << QLatin1String(look);
            // Maps a strip row to a child index. Film children Faded, Custom, Bypass give 2, 0, 1:
            // Bypass is first among the fixed names, Faded third, and Custom follows as unnamed.
            group.order = LookStrips::StripOrder(names, fixed);
        }
        PopulateThumbnailsForSingleGroup(group);
    }
    // Thumbnails and random looks merge their settings over a copy of this set. It is left as it
    // was if the tree, the product identity, the filter or the default setting is lacking.
    BuildNeutralBaseSet(factoryTree);

    // resizeEvent uses the backdrop without a null check, so it has to exist before the first
    // resize arrives.
    background = new ScalingBackgroundWidget(this);
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    background->SetPicture(QImage(QStringLiteral(":/") + kBackdrop));
    // From the bottom: the strips, the backdrop, the buttons. The backdrop's
    // transparent windows show the strips, and clicks pass through it.
    background->lower();
    for (PartialSettingsGroup const& group : groups) group.strip->stackUnder(background);
}

// The render callback indexes groups, a member destroyed right after this body, so rendering has
// to be stopped here and not later by a child's destructor.
PartialSettingsThumbnailsWidget::~PartialSettingsThumbnailsWidget() {
    // Its picture would reach strips that are gone.
    renders->Stop();
}

QString PartialSettingsThumbnailsWidget::StripStyleSheet() {
    // The chosen look's name light on the dark tile, as the program's style
    // draws the others (and greyed while its group is off): the strips' own
    // selected names are black.
    return QStringLiteral(
        "QListView {background-image: url(:/icons/thumbnail-bg-tile.png);padding-top: 2px;}"
        "QListView::item {selection-color: #e8e2d4;}"
        "QListView::item:disabled {selection-color: #7d7884;}");
}

// Rebuilds the strip with the default picture in each tile and keeps the chosen row. The ids given
// to the items are child indices and not rows, so a later callback finds its tree item without
// consulting order.
void PartialSettingsThumbnailsWidget::PopulateThumbnailsForSingleGroup(
    PartialSettingsGroup& group) {
    if (!group.category) return;
    // Clearing the strip leaves it without a current item, so restoring the row would look like a
    // first choice. While this flag is set OnFirstLookChosen ignores it; the former value returns
    // on leaving, even when calls are nested.
    QScopedValueRollback<bool> const following(followingParameters, true);
    MultipleThumbnailsWidget* const strip = group.strip;
    // Has to be read before clear(), which loses it; -1 means no look was chosen.
    int const row = strip->currentRow();
    strip->clear();
    // On an empty strip this empties the waiting list, which must not keep
    // the items just deleted.
    strip->AddAllItemsToDirtyList();
    BatchThumbnails::Placeholder const picture =
        BatchThumbnails::MakePlaceholder(*defaultThumbnail, strip->GetMaximumItemSize());
    // The group's index is recovered from its address, so the argument must be an element of
    // groups and never a copy: &groups[1] gives 1, the mood looks.
    std::span<char const* const> const factoryLooks = kGroups[&group - groups.data()].order;
    for (int const id : group.order) {
        QTreeWidgetItem const* const child = group.category->child(id);
        strip->AddThumbnailItem(id, *picture.image, ShownName(factoryLooks, child->text(0)),
                                child->toolTip(0));
    }
    // order is not changed here, so the same row number is the same look again.
    if (row >= 0) {
        strip->setCurrentRow(row);
        if (QListWidgetItem* const current = strip->currentItem()) {
            strip->scrollToItem(current, QAbstractItemView::EnsureVisible);
        }
    }
}

// Fits the backdrop into the widget, keeping its proportions, and lays strips and buttons over it
// with the same scale. At 778 x 2200 the 389 x 1059 picture becomes 778 x 2118, so s is 2 and yOff
// is 82 / 2 + 1 = 42. The film strip then stands at 28, 180 with size 740 x 564, and its previous
// button at 48, 106.
void PartialSettingsThumbnailsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    QImage const& picture = background->Picture();
    QImage const scaled =
        picture.scaled(event->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    background->SetScaledPicture(scaled);
    background->resize(scaled.size());
    // Centred vertically, one pixel lower, while the left edge stays at 0.
    int const yOff = (event->size().height() - scaled.height()) / 2 + 1;
    background->move(0, yOff);
    // A picture that failed to load has width 0; the scale is then 0 instead of a division by
    // zero, and the strips shrink to nothing.
    double const s = picture.width() > 0 ? double(scaled.width()) / picture.width() : 0.0;
    for (int g = 0; g < kGroupCount; ++g) {
        // Strips are placed in this widget's coordinates and not the backdrop's, so yOff has to be
        // added here and for the buttons alike.
        groups[g].strip->setGeometry(int(kStripLeft * s), int(kGroups[g].stripTop * s + yOff),
                                     int(kStripWidth * s), int(kStripHeight * s));
    }
    for (PartialSettingsGroup const& group : groups) {
        for (myPushButton* button : {group.nextButton, group.previousButton, group.enableButton}) {
            // Scaling starts from the skin position and not from the button's present place, so
            // rounding does not add up over many resizes.
            QPoint const skin = button->SkinPosition();
            button->Reposition(QPoint(qRound(skin.x() * s), qRound(skin.y() * s) + yOff), s);
        }
    }
}

// Brings the controls in line with a parameter set elsewhere; a key of no group is ignored. A gate
// value that differs from the switch's state toggles it and so comes back as ValueChanged, while
// an equal one emits nothing.
void PartialSettingsThumbnailsWidget::SetValueWithKey(int key, QVariant value) {
    for (int g = 0; g < kGroupCount; ++g) {
        if (key == kGroups[g].gateKey) {
            groups[g].enableButton->setChecked(value.toBool());
        } else if (key == kGroups[g].partialSettingKey) {
            // No notification is asked for, since the look's name comes from the parameters
            // themselves. SetCurrentItem overrides this when it has to substitute another look.
            SetCurrentItem(groups[g], value.toString(), false);
        }
    }
}

// Finds the look by its untranslated setting name, turns its child index into a row and selects
// that row. Row -1 stands for no look.
void PartialSettingsThumbnailsWidget::SetCurrentItem(PartialSettingsGroup& group,
                                                     QString const& name, bool notify) {
    if (!group.category) return;
    int const children = group.category->childCount();
    int child = -1;
    // Stops at the first match, so of two children with the same name the earlier one is selected.
    for (int i = 0; i < children && child < 0; ++i) {
        if (group.category->child(i)->text(0) == name) child = i;
    }
    // The factory default names itself as the look of every group: a photo
    // with it has no look of the group, shows none and keeps its parameters.
    int row = -1;
    if (child >= 0) {
        // order lists child indices by row, so the search gives the row: with order 2, 0, 1 child
        // 0 stands in row 1.
        row = group.order.indexOf(child);
    } else if (!IsFactoryDefaultName(name)) {
        // A look this category does not hold: a random one of the group
        // takes its place, and is loaded. An empty category has none.
        if (children == 0) return;
        // The draw yields a child index, which then becomes a row; the return above ensures that
        // the range is not empty. notify is switched on because the parameters do not yet match
        // the substitute.
        row = group.order.indexOf(random.Random(0, children));
        notify = true;
    }
    // If the strip had no current look, selecting one would reach OnFirstLookChosen as a user's
    // choice and load it over the parameters just set. The flag prevents that; notify goes to the
    // strip separately.
    QScopedValueRollback<bool> const following(followingParameters, true);
    group.strip->SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, notify, true, false);
}

// Without a registered identity no name counts as the default, and SetCurrentItem then treats the
// default's name like any look it cannot find.
bool PartialSettingsThumbnailsWidget::IsFactoryDefaultName(QString const& name) {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity && name == identity->GetFactoryDefaultSettingName();
}

// Acts only on a step from no item to an item made outside Populate and SetCurrentItem; a change
// between two looks has a previous item and is left to OnSettingChanged.
void PartialSettingsThumbnailsWidget::OnFirstLookChosen(PartialSettingsGroup const& group,
                                                        QListWidgetItem const* current,
                                                        QListWidgetItem const* previous) {
    // A strip without a current look reports no change of look: the user's
    // first choice in it is asked for here.
    if (followingParameters || previous || !current || !group.category) return;
    // The item's id is used as a child index, not as a row.
    int const id = current->data(Qt::UserRole).toInt();
    bool const inside = id >= 0 && id < group.category->childCount();
    // Receivers of LoadSetting must be ready for a null item, sent when the id lies outside the
    // category.
    emit LoadSetting(inside ? group.category->child(id) : nullptr);
}

// Both ids are child indices, and equal ones mean that the look has not changed. Unlike
// OnFirstLookChosen this does not consult followingParameters, so a change the strip signals
// during SetCurrentItem still emits LoadSetting. A new id outside the category, such as -1, is
// sent as null.
void PartialSettingsThumbnailsWidget::OnSettingChanged(PartialSettingsGroup const& group, int oldId,
                                                       int newId) {
    if (!group.category || oldId == newId) return;
    bool const inside = newId >= 0 && newId < group.category->childCount();
    emit LoadSetting(inside ? group.category->child(newId) : nullptr);
}

// Switches the group's strip and arrow buttons along with its gate, then announces the gate's
// value. The switch itself stays enabled, so that the group can be turned on again.
void PartialSettingsThumbnailsWidget::OnSettingEnableStateChanged(PartialSettingsGroup const& group,
                                                                  int checkState) {
    // Expects a Qt::CheckState and not a bool: Qt::Checked is 2, so a plain true, converted to 1,
    // would turn the group off. The slots below convert for this reason.
    bool const on = checkState == Qt::Checked;
    group.strip->setEnabled(on);
    group.nextButton->setEnabled(on);
    group.previousButton->setEnabled(on);
    emit ValueChanged(group.gateKey, QVariant(on));
}

// The strip's signal carries two ids but not its group, so each group has a slot of its own that
// supplies it.
void PartialSettingsThumbnailsWidget::OnFilmSettingChanged(int oldId, int newId) {
    OnSettingChanged(groups[kFilm], oldId, newId);
}

void PartialSettingsThumbnailsWidget::OnLensSettingChanged(int oldId, int newId) {
    OnSettingChanged(groups[kLens], oldId, newId);
}

void PartialSettingsThumbnailsWidget::OnFrameSettingChanged(int oldId, int newId) {
    OnSettingChanged(groups[kFrame], oldId, newId);
}

// The toggled signal carries only the new state; as with the looks, the slot adds the group.
void PartialSettingsThumbnailsWidget::OnFilmSettingStateChanged(bool on) {
    OnSettingEnableStateChanged(groups[kFilm], on ? Qt::Checked : Qt::Unchecked);
}

void PartialSettingsThumbnailsWidget::OnLensSettingStateChanged(bool on) {
    OnSettingEnableStateChanged(groups[kLens], on ? Qt::Checked : Qt::Unchecked);
}

void PartialSettingsThumbnailsWidget::OnFrameSettingStateChanged(bool on) {
    OnSettingEnableStateChanged(groups[kFrame], on ? Qt::Checked : Qt::Unchecked);
}
