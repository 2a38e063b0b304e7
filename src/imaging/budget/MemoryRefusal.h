#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <utility>

#include "imaging/budget/MemoryLedger.h"
#include "imaging/budget/ProcessMemory.h"
#include "imaging/budget/ProgramsLedger.h"

// A count of bytes for the user: gigabytes, or megabytes below one.
QString MemoryText(std::size_t bytes);

// Two counts of bytes for the user, each as MemoryText gives it, but with as
// many more decimals as it takes to tell them apart where they differ: a
// need and a room that differ are never told as the same figure.
std::pair<QString, QString> MemoryTexts(std::size_t first, std::size_t second);

// A need and the room for it, of memory or on a disc, told as MemoryTexts
// does but the need rounded up and the room down at the decimals shown: a
// limit raised by the difference told always holds the need.
std::pair<QString, QString> NeedTexts(std::size_t need, std::size_t room);

// Why a render that no plan fits is refused: what its work would take at the
// least, and the room the process has. Where the machine's memory bounds it,
// the block's pixels yet to be written (`output`) count on both sides.
// Where `needsMore`, what it would take is told as the least of it: the
// render ended before its plan could count the rest.
QString MemoryRefusalText(std::size_t least, MemoryRoom const& room, std::size_t output,
                          bool needsMore = false);

// The need of a refusal of `least` bytes in `room` as MemoryRefusalText
// tells it, for words that give it beside others; and whether it counts what
// the program holds already (a limit of its own bounds the room).
std::pair<QString, bool> MemoryNeedText(std::size_t least, MemoryRoom const& room,
                                        std::size_t output);

// What other Velmo programs hold reserved, told after a refusal that their
// room bears on: the one program named with its figure, or, where several
// hold any, what they hold together and which of them holds the most, with
// its own figure.
QString OtherProgramHoldsText(programs_ledger::Others const& others);
// The same while a render waits for them.
QString OtherProgramWaitedForText(programs_ledger::Others const& others);
// What a program that counts for nothing, stopped or hung, held: told after a
// refusal that the machine's room bears on.
QString IdleProgramHoldsText(programs_ledger::Others const& others);
// Both, where any program holds anything, each after a space, for a refusal
// by the machine's room; empty where none does.
QString OtherProgramsNamedText(programs_ledger::Others const& others);

// What the process holds against a limit of its own, measured now, for a
// box that has no need to tell ("The program holds 955 MB already, and its
// address-space limit allows it 1.0 GB."); empty where no such limit bounds
// it.
QString HeldAgainstOwnLimitText();

// The work a refusal told before it starts names: a photo to be opened, a
// look to be rendered on a photo open already, or both, as a render outside
// the window asks them before the photo is decoded.
enum class WorkAsked { kPhoto, kLook, kPhotoAndLook };

// Why reading a photo, or the work `asked` names, is refused: what it takes
// (`bytes` more than the process holds) against the room the process has,
// in the words and form of a look's refusal.
QString PhotoMemoryRefusalText(std::size_t bytes, MemoryRoom const& room,
                               WorkAsked asked = WorkAsked::kPhoto);
// The room for reading a photo, taken in the process's ledger like a
// render's: `bytes` reserved for `owner` until the reservation goes (once
// its pixels are mapped, which every measure sees then), so that no render
// counts on them meanwhile, nor it on what a render reserved; or, where the
// process has no room for them beside what the others reserved, even once
// the buffers kept for reuse are given back, why it is refused, those
// reservations told as held, and, where the machine's room refuses it, the
// other Velmo programs named with what they hold. Neither where its room
// cannot be read. The refusal's words name the work `asked`. A render's
// measure hears its `abort` (RenderAbortException) while it waits for the
// ledger's turn, for the telling of the programs' ledger and for its file
// as it names them.
struct PhotoMemory {
    MemoryLedger::Reservation reserved;
    std::optional<QString> refusal;
};
PhotoMemory TakePhotoMemory(std::size_t bytes, void const* owner,
                            WorkAsked asked = WorkAsked::kPhoto,
                            AbortTester const* abort = nullptr);
