#pragma once

// Makes the filter factory open the Black and White dialog for kind 0 and
// the Color Film dialog for kind 1. Called once at start-up, after
// RegisterFilterDialog().
void RegisterFilmDialogs();
