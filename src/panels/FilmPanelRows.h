#pragma once

#include <QtGlobal>
#include <vector>

#include "panels/PanelTable.h"

// The context in which both film panels' texts are translated: the rows they
// share are translated once. Each text of their tables is marked with it, as
// QT_TRANSLATE_NOOP("FilmPanel", ...), where Qt's lupdate finds it.
inline constexpr char const* kFilmPanelContext = "FilmPanel";

// The names of the panels' tabs.
inline constexpr char const* kColorTab = QT_TRANSLATE_NOOP("FilmPanel", "Color");
inline constexpr char const* kToneTab = QT_TRANSLATE_NOOP("FilmPanel", "Tone");
inline constexpr char const* kStripsTab = QT_TRANSLATE_NOOP("FilmPanel", "Strips");
inline constexpr char const* kFocusTab = QT_TRANSLATE_NOOP("FilmPanel", "Focus");
inline constexpr char const* kGrainTab = QT_TRANSLATE_NOOP("FilmPanel", "Grain");
inline constexpr char const* kIrTab = QT_TRANSLATE_NOOP("FilmPanel", "IR");
inline constexpr char const* kAgeTab = QT_TRANSLATE_NOOP("FilmPanel", "Age");

// The parts the Black and White and Color Film panels share, row for row.
namespace film_panel {

std::vector<PanelControl> FocusTab();
// The Grain tab; Color Film adds "Color Variation" after "Roughness".
std::vector<PanelControl> GrainTab(bool colorVariation);
// The "Vignette" and "Dust and Scratches" groups of the Age tab, then the
// random-seed control below them.
std::vector<PanelControl> AgeTabStart();

std::vector<enabling::Rule> FocusRules();
std::vector<enabling::Rule> GrainRules(bool colorVariation);
std::vector<enabling::Rule> AgeRules();

}  // namespace film_panel

// Appends the second list to the first.
template <class T>
void Append(std::vector<T>& to, std::vector<T> const& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}
