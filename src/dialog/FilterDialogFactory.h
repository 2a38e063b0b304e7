#pragma once

// Registers the filter dialog with the live filter object's dialog factory,
// so that every filter run opens it. Called once at start-up, before the
// first filter run.
void RegisterFilterDialog();
