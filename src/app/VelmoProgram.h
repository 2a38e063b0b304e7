#pragma once

// The program from start to end: registers the film looks and the settings
// store, builds the application and its hidden main window, queues the photos
// the arguments name and runs the one filter run. Answers the event loop's
// exit code, or -1 when the start failed. The dialogs a run opens come from
// the filter dialog factory registered before the call.
int RunVelmo(int& argc, char** argv);
