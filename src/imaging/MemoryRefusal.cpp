/*
 * Builds the translated sentence that tells the user how much memory a look needs and how much it
 * may have. The room's bound picks both the wording and the sums: for the machine and the control
 * group the need is set against what may still be taken, for the remaining bounds against the
 * limit itself. The two amounts are formatted as a pair with the same number of extra decimals.
 * Nothing here decides on a refusal; the amounts are worded as they are passed in.
 */
#include "imaging/MemoryRefusal.h"

#include <QCoreApplication>

#include "imaging/FiguresApart.h"

namespace {

// Decimals beyond the first a figure takes at most: a gigabyte's bytes.
constexpr int kDecimalsAtMost = 8;

// The unit changes at 999.5 MB, where rounding to whole megabytes would give 1000: 999,400,000
// bytes read as 999 MB, 999,500,000 as 1.0 GB. Gigabytes carry one decimal more than megabytes,
// and %L1 writes the number in the default locale's form.
QString MemoryText(std::size_t bytes, int moreDecimals) {
    // What would show as a thousand megabytes shows as a gigabyte.
    double const megabytes = static_cast<double>(bytes) / 1e6;
    if (megabytes >= 999.5) {
        return QStringLiteral("%L1 GB").arg(megabytes / 1e3, 0, 'f', 1 + moreDecimals);
    }
    return QStringLiteral("%L1 MB").arg(megabytes, 0, 'f', moreDecimals);
}

}  // namespace

QString MemoryText(std::size_t bytes) {
    return MemoryText(bytes, 0);
}

std::pair<QString, QString> MemoryTexts(std::size_t first, std::size_t second) {
    // Equal amounts pass false, as no number of decimals could part them. With more = 0,
    // 1,510,000,000 and 1,540,000,000 bytes both read 1.5 GB; with more = 1 they read 1.51 GB and
    // 1.54 GB.
    return FiguresApart(first != second, kDecimalsAtMost, [&](int more) {
        return std::pair{MemoryText(first, more), MemoryText(second, more)};
    });
}

// needsMore changes only the wording, from a plain need to "at least"; the figures stay the same.
// output counts only for the machine and group bounds.
QString MemoryRefusalText(std::size_t least, MemoryRoom const& room, std::size_t output,
                          bool needsMore) {
    bool const machine = room.bound == MemoryRoom::Bound::kMachine;
    // The block's pixels take the control group's memory as they are
    // written, as they take the machine's.
    bool const group = room.bound == MemoryRoom::Bound::kGroup;
    if (machine || group) {
        // Adding output to both sides keeps the gap between them: a least of 3 GB, room for 2 GB
        // and an output of 0.5 GB read as 3.5 GB against 2.5 GB.
        auto const [needs, may] = MemoryTexts(least + output, room.bytes + output);
        if (group) {
            char const* const words =
                needsMore ? QT_TRANSLATE_NOOP("FilmRender",
                                              "The look needs at least %1 of memory at this "
                                              "photo's size, and the program may take only %2 "
                                              "more within the memory limit of its control group "
                                              "(%3).")
                          : QT_TRANSLATE_NOOP("FilmRender",
                                              "The look needs %1 of memory at this photo's size, "
                                              "and the program may take only %2 more within the "
                                              "memory limit of its control group (%3).");
            // The macros above only mark the words for translation; the lookup happens here, so
            // the context must be FilmRender in both places.
            return QCoreApplication::translate("FilmRender", words)
                .arg(needs, may, MemoryText(room.groupLimit));
        }
        char const* const words =
            needsMore ? QT_TRANSLATE_NOOP("FilmRender",
                                          "The look needs at least %1 of memory at this photo's "
                                          "size, and the computer has only %2 free.")
                      : QT_TRANSLATE_NOOP("FilmRender",
                                          "The look needs %1 of memory at this photo's size, and "
                                          "the computer has only %2 free.");
        return QCoreApplication::translate("FilmRender", words).arg(needs, may);
    }
    // A limit the user sets bounds all the process maps: the render is told
    // as all it would take, the photo and what the program holds with it,
    // against the limit itself (what is held may pass it already).
    auto const [needs, allows] = MemoryTexts(room.held + least, room.limit);
    // The machine and group bounds have returned by now. Of the others only kAddressSpace has
    // words of its own; any other value gets the data-size ones.
    char const* const words =
        room.bound == MemoryRoom::Bound::kAddressSpace
            ? (needsMore ? QT_TRANSLATE_NOOP("FilmRender",
                                             "The look needs at least %1 of memory at this "
                                             "photo's size with what the program holds already, "
                                             "and its address-space limit allows it %2.")
                         : QT_TRANSLATE_NOOP("FilmRender",
                                             "The look needs %1 of memory at this photo's size "
                                             "with what the program holds already, and its "
                                             "address-space limit allows it %2."))
            : (needsMore ? QT_TRANSLATE_NOOP("FilmRender",
                                             "The look needs at least %1 of memory at this "
                                             "photo's size with what the program holds already, "
                                             "and its data-size limit allows it %2.")
                         : QT_TRANSLATE_NOOP("FilmRender",
                                             "The look needs %1 of memory at this photo's size "
                                             "with what the program holds already, and its "
                                             "data-size limit allows it %2."));
    return QCoreApplication::translate("FilmRender", words).arg(needs, allows);
}
