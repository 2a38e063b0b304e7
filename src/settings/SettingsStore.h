#pragma once

// Hands the setting XML reader and writer to the live filter object, which
// lies below the settings store and reads and writes parameter sets through
// them. Called once at start-up, before the first filter is created.
void RegisterSettingsStore();
