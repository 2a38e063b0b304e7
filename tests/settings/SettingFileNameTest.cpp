/*
 * Checks how a setting's category and name become its file path, and that an empty base folder
 * gives a null path.
 */
#include <gtest/gtest.h>

#include "settings/SettingsTreeWidget.h"

namespace {

// A category adds "__" before the name only when it isn't empty. Characters such as / and ? become
// numbered marks, so "High/Low" gives "High-5-Low". The mapping can't be reversed: "a-1-b" and
// "a\b" share one file.
TEST(SettingFileName, CategoryAndNameFormThePathInTheFilterFolder) {
    struct Case {
        char const* category;
        char const* name;
        char const* file;
    } const cases[] = {
        {"", "Warm", "Warm.f1s"},
        {"Portraits", "Soft", "Portraits__Soft.f1s"},
        {"B&W", "High/Low", "B&W__High-5-Low.f1s"},
        {"", "What?", "What-9-.f1s"},
        {"", "Tom's: best", "Tom-10-s-2- best.f1s"},
        {"", "a-1-b", "a-1-b.f1s"},
        {"", "a\\b", "a-1-b.f1s"},
        {"<Ünïcode>", "\"*|\"", "-3-Ünïcode-4-__-7--8--6--7-.f1s"},
        {"..", "..", "..__...f1s"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(
            SettingsTreeWidget::PathFromCategoryAndName(
                QString::fromUtf8(c.category), QString::fromUtf8(c.name), "/base", "ColorFilm"),
            "/base/ColorFilm/" + QString::fromUtf8(c.file))
            << c.file;
    }
}

TEST(SettingFileName, WithoutABaseFolderThereIsNoPath) {
    EXPECT_EQ(SettingsTreeWidget::PathFromCategoryAndName("", "Warm", "", "ColorFilm"), QString());
}

}  // namespace
