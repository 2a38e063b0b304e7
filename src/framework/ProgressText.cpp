/*
 * Joins the translated percentage line with the waiting text, if any.
 */
#include "framework/ProgressText.h"

#include <QCoreApplication>

#include "imaging/budget/OtherProgramsWaitedFor.h"

QString ProgressText(double fraction, QString const& file) {
    // Both values go in at one pass, so a "%1" in the file name stays as it is.
    QString const done = QCoreApplication::translate("MainWindow", "%1% complete processing %2")
                             .arg(QString::number(fraction * 100.0, 'f', 0), file);
    std::optional<QString> const waiting = OtherProgramsWaitedForText();
    return waiting ? done + QLatin1Char(' ') + *waiting : done;
}
