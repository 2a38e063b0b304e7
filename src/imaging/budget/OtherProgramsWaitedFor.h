#pragma once

#include <QString>
#include <optional>

#include "imaging/budget/ProgramsLedger.h"

// What the other programs hold whom a render of the process waits for now
// (the last told), for the progress to tell; none while none waits.
std::optional<programs_ledger::Others> OtherProgramsWaitedFor();
// The same in words (OtherProgramWaitedForText), which every progress a
// render tells carries while it waits.
std::optional<QString> OtherProgramsWaitedForText();

// While one lives, a render waits for `others`.
class WaitingForOtherPrograms {
public:
    explicit WaitingForOtherPrograms(programs_ledger::Others const& others);
    ~WaitingForOtherPrograms();
    WaitingForOtherPrograms(WaitingForOtherPrograms const&) = delete;
    WaitingForOtherPrograms& operator=(WaitingForOtherPrograms const&) = delete;
};
