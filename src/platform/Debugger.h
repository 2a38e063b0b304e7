#pragma once

namespace platform {

// True while a debugger (any tracer) is attached to this process.
bool DebuggerAttached();

// Stops in the attached debugger; does nothing when none is attached, where a
// breakpoint trap would otherwise end the process.
void BreakIntoDebugger();

}  // namespace platform
