#pragma once

#include <vector>

#include "panels/PanelTable.h"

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
