#pragma once

// Registers the save-to-disk, Flickr and Facebook outputs with the main
// working window, whose buttons run them. Called once at start-up.
void RegisterSharingOutputs();
