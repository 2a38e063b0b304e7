#include "pipelines/StoredWorkingWords.h"

#include <QCoreApplication>
#include <algorithm>

#include "imaging/budget/DiscBudget.h"
#include "imaging/budget/MemoryRefusal.h"

QString StoredWorkingDiscShortText(QString const& folder, qint64 needed, qint64 room) {
    // In the units of the memory's words, told apart and rounded as they are.
    auto const [needs, spares] =
        NeedTexts(std::size_t(std::max<qint64>(needed, 0)), std::size_t(std::max<qint64>(room, 0)));
    return QCoreApplication::translate(
               "LookDriver",
               "the look's working image at this photo's size does not fit in memory and needs "
               "%1 on the disc of %2, which can spare only %3 for it (what the program keeps "
               "there takes at most half of a disc's free room, and leaves at least %4 free)")
        .arg(needs, folder, spares, MemoryText(DiscBudget::kKeptFree));
}

QString StoredWorkingFailedText(QString const& folder, QString const& reason) {
    return QCoreApplication::translate(
               "LookDriver",
               "the look's working image, which does not fit in memory, could not be kept in "
               "%1: %2")
        .arg(folder, reason);
}
