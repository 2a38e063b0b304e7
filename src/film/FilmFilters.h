#pragma once

// Registers the three film looks with the filter factory of the live filter
// object: kind 0 Black and White, 1 Color Film, 2 Velmo, and lets their
// layers read pictures with the host's decoders. Called once at start-up,
// before the first filter is created.
void RegisterFilmFilters();
