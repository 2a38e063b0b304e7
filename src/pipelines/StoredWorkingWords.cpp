#include "pipelines/StoredWorkingWords.h"

#include <QCoreApplication>
#include <QLocale>

#include "imaging/budget/DiscBudget.h"

QString StoredWorkingDiscShortText(QString const& folder, qint64 needed, qint64 room) {
    return QCoreApplication::translate(
               "LookDriver",
               "the look's working image at this photo's size does not fit in memory and needs "
               "%1 on the disc of %2, which can spare only %3 for it (what the program keeps "
               "there takes at most half of a disc's free room, and leaves at least %4 free)")
        .arg(QLocale().formattedDataSize(needed), folder, QLocale().formattedDataSize(room),
             QLocale().formattedDataSize(DiscBudget::kKeptFree));
}

QString StoredWorkingFailedText(QString const& folder, QString const& reason) {
    return QCoreApplication::translate(
               "LookDriver",
               "the look's working image, which does not fit in memory, could not be kept in "
               "%1: %2")
        .arg(folder, reason);
}
