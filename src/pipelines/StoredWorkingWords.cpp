/*
 * Words the two failures of keeping a look's working image on the disc: too little room there, or
 * a folder that could not be written. Both build their own sentence first and pass it through
 * WithTheMemoryWithout, which may append what the look needs without the disc.
 */
#include "pipelines/StoredWorkingWords.h"

#include <QCoreApplication>
#include <algorithm>

#include "imaging/budget/DiscBudget.h"
#include "imaging/budget/MemoryRefusal.h"

namespace {

// The words with the memory the look renders in without the disc after them.
QString WithTheMemoryWithout(QString const& words, WithoutTheDisc const& without) {
    // An empty text means no such figure was given, and the default argument `{}` ends here too.
    if (without.first.isEmpty()) return words;
    // The flag picks the longer sentence, which counts what the program holds already. Both texts
    // go into one arg call, so a "%2" inside the words, from a folder's name say, is not taken for
    // a placeholder.
    return (without.second ? QCoreApplication::translate(
                                 "LookDriver",
                                 "%1; without the disc the look needs %2 of memory at this "
                                 "photo's size with what the program holds already")
                           : QCoreApplication::translate(
                                 "LookDriver",
                                 "%1; without the disc the look needs %2 of memory at this "
                                 "photo's size"))
        .arg(words, without.first);
}

}  // namespace

// Negative amounts count as 0, since the cast to std::size_t would turn -1 into a huge number.
QString StoredWorkingDiscShortText(QString const& folder, qint64 needed, qint64 room,
                                   WithoutTheDisc const& without) {
    // In the units of the memory's words, told apart and rounded as they are.
    auto const [needs, spares] =
        NeedTexts(std::size_t(std::max<qint64>(needed, 0)), std::size_t(std::max<qint64>(room, 0)));
    // The four values are filled in by a single arg call; chained calls would also replace place
    // markers found in the folder's name.
    return WithTheMemoryWithout(
        QCoreApplication::translate(
            "LookDriver",
            "the look's working image at this photo's size does not fit in memory and needs "
            "%1 on the disc of %2, which can spare only %3 for it (what the program keeps "
            "there takes at most half of a disc's free room, and leaves at least %4 free)")
            .arg(needs, folder, spares, MemoryText(DiscBudget::kKeptFree)),
        without);
}

QString StoredWorkingFailedText(QString const& folder, QString const& reason,
                                WithoutTheDisc const& without) {
    return WithTheMemoryWithout(
        QCoreApplication::translate("LookDriver",
                                    "the look's working image, which does not fit in memory, "
                                    "could not be kept in %1: %2")
            .arg(folder, reason),
        without);
}
