/*
 * Words the refusal of a look that needs more memory than the render may take. The bound that was
 * hit picks the sentence, and the amounts all go through MemoryText, so they share its decimal
 * units and rounding.
 */
#include "pipelines/MemoryRefusal.h"

#include <QCoreApplication>

// Units are decimal: 2,340,000,000 bytes give 2.3 GB, 45,600,000 give 46 MB and 0 gives 0 MB. %L1
// writes the number in the manner of the default locale.
QString MemoryText(std::size_t bytes) {
    double const gigabytes = static_cast<double>(bytes) / 1e9;
    if (gigabytes >= 1.0) return QStringLiteral("%L1 GB").arg(gigabytes, 0, 'f', 1);
    return QStringLiteral("%L1 MB").arg(static_cast<double>(bytes) / 1e6, 0, 'f', 0);
}

QString MemoryRefusalText(std::size_t least, MemoryRoom const& room, std::size_t output) {
    bool const machine = room.bound == MemoryRoom::Bound::kMachine;
    // The block's pixels take the control group's memory as they are
    // written, as they take the machine's.
    bool const group = room.bound == MemoryRoom::Bound::kGroup;
    // Added to the need and the room alike, so the gap between them stays: least 3 GB, room 2 GB
    // and output 0.5 GB read as 3.5 GB against 2.5 GB.
    std::size_t const unwritten = machine || group ? output : 0;
    if (group) {
        return QCoreApplication::translate(
                   "FilmRender",
                   "The look needs %1 of memory at this photo's size, and the program may take "
                   "only %2 more within the memory limit of its control group (%3).")
            .arg(MemoryText(least + unwritten), MemoryText(room.bytes + unwritten),
                 MemoryText(room.groupLimit));
    }
    // QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup is the translate call
    // below. A bound not tested for gets the data-size words.
    char const* const words =
        machine ? QT_TRANSLATE_NOOP("FilmRender",
                                    "The look needs %1 of memory at this photo's size, and the "
                                    "computer has only %2 free.")
        : room.bound == MemoryRoom::Bound::kAddressSpace
            ? QT_TRANSLATE_NOOP("FilmRender",
                                "The look needs %1 of memory at this photo's size, and the "
                                "program may take only %2 more (its address-space limit).")
            : QT_TRANSLATE_NOOP("FilmRender",
                                "The look needs %1 of memory at this photo's size, and the "
                                "program may take only %2 more (its data-size limit).");
    return QCoreApplication::translate("FilmRender", words)
        .arg(MemoryText(least + unwritten), MemoryText(room.bytes + unwritten));
}
