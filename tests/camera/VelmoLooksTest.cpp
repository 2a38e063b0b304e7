// The main working window's looks chosen in the strips, on a live Velmo
// look, the program's own host and the factory looks of the source tree.
#include <QTreeWidgetItem>

#include "camera/VelmoCommandsFixture.h"
#include "settings/SettingsTreeWidget.h"

namespace velmo_window_test {
namespace {

constexpr int kFilmLook = "PSfi"_key;

// The tree of factory looks: the one with a Film category.
SettingsTreeWidget* FactoryTree(VelmoDialog& window) {
    for (SettingsTreeWidget* const tree : window.findChildren<SettingsTreeWidget*>()) {
        if (!tree->findItems(QStringLiteral("Film"), Qt::MatchExactly).isEmpty()) return tree;
    }
    ADD_FAILURE() << "no factory tree";
    return nullptr;
}

// The factory look of that category and name, as the strips hand it over.
QTreeWidgetItem* FactoryLook(VelmoDialog& window, QString const& category, QString const& name) {
    SettingsTreeWidget* const tree = FactoryTree(window);
    for (QTreeWidgetItem* const group : tree ? tree->findItems(category, Qt::MatchExactly)
                                             : QList<QTreeWidgetItem*>()) {
        for (int child = 0; child < group->childCount(); ++child) {
            if (group->child(child)->text(0) == name) return group->child(child);
        }
    }
    ADD_FAILURE() << "no factory look " << category.toStdString() << "/" << name.toStdString();
    return nullptr;
}

void ChooseInStrip(VelmoDialog& window, QTreeWidgetItem* look) {
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "LoadSetting", Q_ARG(QTreeWidgetItem*, look)));
}

TEST_F(VelmoCommandsTest, ALookChosenInTheStripsReachesEverySelectedPhoto) {
    RecordOutput(VelmoOutput::SaveToDisk, true);
    Open();
    QList<int> const ids = Queue(Photos(3));
    // A save of every photo leaves nothing unsaved.
    Click(CameraWindow::SaveToDisk);
    ASSERT_FALSE(window->HasUnsavedChanges());
    FilterParametersMap const before = host.GetParametersMap(ids[1]);

    SelectRows({0, 2});
    QTreeWidgetItem* const teal = FactoryLook(*window, "Film", "Teal");
    ASSERT_NE(teal, nullptr);
    ChooseInStrip(*window, teal);
    EXPECT_EQ(FactoryTree(*window)->currentItem(), teal);
    EXPECT_EQ(FactoryTree(*window)->selectedItems(), QList<QTreeWidgetItem*>{teal});
    FilterParametersMap const look = pGenFilter->currentParameters;
    EXPECT_EQ(look.map.value(kFilmLook).toString(), "Teal");
    EXPECT_EQ(host.GetParametersMap(ids[0]).map, look.map);
    EXPECT_EQ(host.GetParametersMap(ids[2]).map, look.map);
    EXPECT_EQ(host.GetParametersMap(ids[1]).map, before.map);
    EXPECT_TRUE(window->HasUnsavedChanges());
}

TEST_F(VelmoCommandsTest, AStripChoiceWithoutALookLoadsNothingButCountsAsAChange) {
    RecordOutput(VelmoOutput::SaveToDisk, true);
    Open();
    Queue(Photos(1));
    Click(CameraWindow::SaveToDisk);
    ChooseInStrip(*window, FactoryLook(*window, "Film", "Teal"));
    Click(CameraWindow::SaveToDisk);
    FilterParametersMap const look = pGenFilter->currentParameters;

    ChooseInStrip(*window, nullptr);
    SettingsTreeWidget* const tree = FactoryTree(*window);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(pGenFilter->currentParameters.map, look.map);
    EXPECT_TRUE(window->HasUnsavedChanges());
}

}  // namespace
}  // namespace velmo_window_test
