#pragma once

#include <QString>
#include <optional>

// Tells why the program cannot start on the standard error, and in a box
// titled with the company name where a thread can start: over the program's
// application object while it exists, over a plain one made for it when it
// could not be built.
void ShowStartupFailure(int& argc, char** argv, QString const& message);

// Where the program's own address-space or data-size limit leaves no room
// for its window, says so with both figures and answers the exit code of a
// failed start; nothing where the window fits or no limit bounds it. Asked
// first thing in main, before anything of Qt starts: below that room Qt's
// threads and the GL driver failed each in its own way, never with a word.
// The words go to the standard error, and in a box too where the limits hold
// one; where they hold none, to the standard error alone. Listing the looks
// shows no window, and is never refused.
std::optional<int> RefuseAStartWithoutRoom(int& argc, char** argv);
