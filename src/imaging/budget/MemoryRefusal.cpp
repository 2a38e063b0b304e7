#include "imaging/budget/MemoryRefusal.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <new>
#include <optional>

#include "imaging/FiguresApart.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/ThreadMemory.h"

namespace {

// Decimals beyond the first a figure takes at most: a gigabyte's bytes.
constexpr int kDecimalsAtMost = 8;

// How a figure is rounded to the decimals it is shown with: a need up and
// a room down, so that a limit raised by the difference told holds the need.
enum class Rounding { kNearest, kUp, kDown };

// `bytes` in `unit`s, rounded to `decimals` as `rounding` says, counted in
// whole bytes so that no figure slips past a step by the doubles' error.
double InUnits(std::size_t bytes, std::size_t unit, int decimals, Rounding rounding) {
    std::size_t step = unit;
    for (int i = 0; i < decimals && step > 1; ++i) step /= 10;
    std::size_t steps = bytes / step;
    std::size_t const rest = bytes % step;
    if (rounding == Rounding::kUp && rest > 0) ++steps;
    if (rounding == Rounding::kNearest && rest >= step - rest) ++steps;
    return static_cast<double>(steps) * static_cast<double>(step) / static_cast<double>(unit);
}

QString MemoryText(std::size_t bytes, int moreDecimals, Rounding rounding = Rounding::kNearest) {
    // What would show as a thousand megabytes shows as a gigabyte.
    if (InUnits(bytes, 1'000'000, moreDecimals, rounding) >= 1000.0) {
        return QStringLiteral("%L1 GB").arg(
            InUnits(bytes, 1'000'000'000, 1 + moreDecimals, rounding), 0, 'f', 1 + moreDecimals);
    }
    return QStringLiteral("%L1 MB").arg(InUnits(bytes, 1'000'000, moreDecimals, rounding), 0, 'f',
                                        moreDecimals);
}

// The words of a refusal for want of memory, by what bounds the room.
struct RefusalWords {
    char const* context;
    char const* machine;
    char const* group;
    char const* addressSpace;
    char const* data;
};

constexpr RefusalWords kLook{
    "FilmRender",
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs %1 of memory at this photo's size, and the computer has "
                      "only %2 free."),
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs %1 of memory at this photo's size, and the program may take "
                      "only %2 more within the memory limit of its control group (%3)."),
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs %1 of memory at this photo's size with what the program "
                      "holds already, and its address-space limit allows it %2."),
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs %1 of memory at this photo's size with what the program "
                      "holds already, and its data-size limit allows it %2.")};

// A render that ended before its plan could count the rest.
constexpr RefusalWords kLookAtLeast{
    "FilmRender",
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs at least %1 of memory at this photo's size, and the "
                      "computer has only %2 free."),
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs at least %1 of memory at this photo's size, and the program "
                      "may take only %2 more within the memory limit of its control group (%3)."),
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs at least %1 of memory at this photo's size with what the "
                      "program holds already, and its address-space limit allows it %2."),
    QT_TRANSLATE_NOOP("FilmRender",
                      "The look needs at least %1 of memory at this photo's size with what the "
                      "program holds already, and its data-size limit allows it %2.")};

constexpr RefusalWords kPhoto{
    "PhotoMemory",
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo needs %1 of memory to be opened, and the computer has only %2 "
                      "free."),
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo needs %1 of memory to be opened, and the program may take only "
                      "%2 more within the memory limit of its control group (%3)."),
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo needs %1 of memory to be opened with what the program holds "
                      "already, and its address-space limit allows it %2."),
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo needs %1 of memory to be opened with what the program holds "
                      "already, and its data-size limit allows it %2.")};

// A photo and the render of its look, told before the photo is decoded.
constexpr RefusalWords kPhotoAndLook{
    "PhotoMemory",
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo and its look need %1 of memory, and the computer has only %2 "
                      "free."),
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo and its look need %1 of memory, and the program may take only "
                      "%2 more within the memory limit of its control group (%3)."),
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo and its look need %1 of memory with what the program holds "
                      "already, and its address-space limit allows it %2."),
    QT_TRANSLATE_NOOP("PhotoMemory",
                      "The photo and its look need %1 of memory with what the program holds "
                      "already, and its data-size limit allows it %2.")};

RefusalWords const& WordsFor(WorkAsked asked) {
    switch (asked) {
        case WorkAsked::kLook:
            return kLook;
        case WorkAsked::kPhotoAndLook:
            return kPhotoAndLook;
        case WorkAsked::kPhoto:
            break;
    }
    return kPhoto;
}

// What `least` bytes more take against the room, where `output` bytes are
// mapped and yet to be written.
QString RefusalText(RefusalWords const& words, std::size_t least, MemoryRoom const& room,
                    std::size_t output) {
    auto const told = [&words](char const* text) {
        return QCoreApplication::translate(words.context, text);
    };
    switch (room.bound) {
        case MemoryRoom::Bound::kMachine:
        case MemoryRoom::Bound::kGroup: {
            // The pixels mapped take the machine's (or the control group's)
            // memory as they are written.
            auto const [needs, may] = NeedTexts(least + output, room.bytes + output);
            if (room.bound == MemoryRoom::Bound::kMachine)
                return told(words.machine).arg(needs, may);
            return told(words.group).arg(needs, may, MemoryText(room.groupLimit, 0));
        }
        case MemoryRoom::Bound::kAddressSpace:
        case MemoryRoom::Bound::kData:
            break;
    }
    // A limit the user sets bounds all the process maps: what is refused is
    // told as all it would take, with what the program holds, against the
    // limit itself (what is held may pass it already), with the leeway a
    // figure needs to hold as the program goes on: a preview told 945 MB
    // was refused again at 945 MB as needing 946, one told 884 MB at 884 MB
    // as needing 910 once the look strips' renders had started threads.
    auto const [needs, allows] = NeedTexts(room.held + least + ToldFigureLeeway(), room.limit);
    return told(room.bound == MemoryRoom::Bound::kAddressSpace ? words.addressSpace : words.data)
        .arg(needs, allows);
}

}  // namespace

QString MemoryText(std::size_t bytes) {
    return MemoryText(bytes, 0);
}

std::pair<QString, QString> MemoryTexts(std::size_t first, std::size_t second) {
    return FiguresApart(first != second, kDecimalsAtMost, [&](int more) {
        return std::pair{MemoryText(first, more), MemoryText(second, more)};
    });
}

std::pair<QString, QString> NeedTexts(std::size_t need, std::size_t room) {
    return FiguresApart(need != room, kDecimalsAtMost, [&](int more) {
        return std::pair{MemoryText(need, more, Rounding::kUp),
                         MemoryText(room, more, Rounding::kDown)};
    });
}

QString MemoryRefusalText(std::size_t least, MemoryRoom const& room, std::size_t output,
                          bool needsMore) {
    return RefusalText(needsMore ? kLookAtLeast : kLook, least, room, output);
}

std::pair<QString, bool> MemoryNeedText(std::size_t least, MemoryRoom const& room,
                                        std::size_t output) {
    if (room.bound == MemoryRoom::Bound::kMachine || room.bound == MemoryRoom::Bound::kGroup)
        return {NeedTexts(least + output, room.bytes + output).first, false};
    return {NeedTexts(room.held + least + ToldFigureLeeway(), room.limit).first, true};
}

QString OtherProgramHoldsText(programs_ledger::Others const& others) {
    QString const name = QString::fromStdString(others.name);
    if (others.programs <= 1) {
        return QCoreApplication::translate("FilmRender",
                                           "Another Velmo program (%1, process %2) holds %3 of "
                                           "the computer's memory.")
            .arg(name, QString::number(others.pid), MemoryText(others.held));
    }
    auto const [all, most] = MemoryTexts(others.reserved, others.held);
    return QCoreApplication::translate("FilmRender",
                                       "%1 other Velmo programs hold %2 of the computer's memory, "
                                       "the most of it, %3, %4 (process %5).")
        .arg(QString::number(others.programs), all, most, name, QString::number(others.pid));
}

QString OtherProgramWaitedForText(programs_ledger::Others const& others) {
    QString const name = QString::fromStdString(others.name);
    if (others.programs <= 1) {
        return QCoreApplication::translate("FilmRender",
                                           "Waiting for another Velmo program (%1, process %2), "
                                           "which holds %3 of the computer's memory.")
            .arg(name, QString::number(others.pid), MemoryText(others.held));
    }
    auto const [all, most] = MemoryTexts(others.reserved, others.held);
    return QCoreApplication::translate("FilmRender",
                                       "Waiting for %1 other Velmo programs, which hold %2 of the "
                                       "computer's memory, the most of it, %3, %4 (process %5).")
        .arg(QString::number(others.programs), all, most, name, QString::number(others.pid));
}

QString IdleProgramHoldsText(programs_ledger::Others const& others) {
    return QCoreApplication::translate("FilmRender",
                                       "Another Velmo program (%1, process %2), stopped or not "
                                       "responding, holds %3 of the computer's memory.")
        .arg(QString::fromStdString(others.idleName), QString::number(others.idlePid),
             MemoryText(others.idleHeld));
}

QString OtherProgramsNamedText(programs_ledger::Others const& others) {
    QString named;
    if (others.reserved > 0) named += QLatin1Char(' ') + OtherProgramHoldsText(others);
    if (others.idleHeld > 0) named += QLatin1Char(' ') + IdleProgramHoldsText(others);
    return named;
}

QString PhotoMemoryRefusalText(std::size_t bytes, MemoryRoom const& room, WorkAsked asked) {
    return RefusalText(WordsFor(asked), bytes, room, 0);
}

QString HeldAgainstOwnLimitText() {
    std::optional<MemoryRoom> const room = MemoryRoomIn(MemoryAccounts::OfThisProcess());
    if (!room || room->limit == 0) return {};
    auto const [held, limit] = MemoryTexts(room->held, room->limit);
    return (room->bound == MemoryRoom::Bound::kData
                ? QCoreApplication::translate(
                      "MemoryRefusal",
                      "The program holds %1 already, and its data-size limit allows it %2.")
                : QCoreApplication::translate(
                      "MemoryRefusal",
                      "The program holds %1 already, and its address-space limit allows it %2."))
        .arg(held, limit);
}

PhotoMemory TakePhotoMemory(std::size_t bytes, void const* owner, WorkAsked asked,
                            AbortTester const* abort) {
    PhotoMemory taken;
    try {
        MemoryLedger::Turn turn(MemoryLedger::OfTheProcess(), owner, abort);
        std::size_t others = 0;
        auto const measure = [&]() {
            // The pool's threads yet to start count as they do for a
            // render on one thread, the fewest a render of it runs on (one
            // that fits only so takes no more): the figure is what the photo
            // takes beside them, however many had started as it was measured.
            std::optional<MemoryRoom> room =
                MemoryRoomIn(MemoryAccounts::OfThisProcess(), 0, ReservedForThreads(1));
            // What the others reserved and have not mapped yet is theirs;
            // the cache's pictures are mapped already.
            std::size_t const all = turn.Others();
            others = all - std::min(all, turn.Held());
            if (room) {
                room->bytes -= std::min(room->bytes, others);
                room->held += others;
            }
            return room;
        };
        std::optional<MemoryRoom> room = measure();
        if (room && bytes > room->bytes) {
            // The buffers kept for reuse go first (the photo's may be one),
            // the others' too.
            host_trim_every_owner();
            room = measure();
        }
        if (!room) return taken;
        if (bytes > room->bytes) {
            taken.refusal = PhotoMemoryRefusalText(bytes, *room, asked);
            // What another program mapped, of its reservation or not, is
            // gone from the machine's room: the photo may lack just that.
            if (room->bound == MemoryRoom::Bound::kMachine)
                *taken.refusal += OtherProgramsNamedText(programs_ledger::ReadOthers(abort));
            return taken;
        }
        taken.reserved = turn.Reserve(bytes);
    } catch (std::bad_alloc const&) {
        // Too short of memory to read the room: the reading itself will tell.
    }
    return taken;
}
