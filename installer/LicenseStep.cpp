/*
 * Supplies the licence step's texts and holds the user back until the agreement is accepted.
 * LicenseModel loads everything in its constructor, and LicenseController remembers the answer for
 * as long as it lives.
 */
#include "LicenseStep.h"

#include <QFile>
#include <QStringDecoder>

#include "InstallerPrompts.h"
#include "StringTables.h"

namespace installer {

namespace {

QString ReadUtf8(QString const& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString const text = decoder.decode(file.readAll());
    return decoder.hasError() ? QString() : text;
}

}  // namespace

LicenseModel::LicenseModel(StringTables const& strings)
    : mainText(strings.Text(QStringLiteral("license_instructions"))),
      indicatorText(strings.Text(QStringLiteral("license_blue_dot"))) {
    QString const localised =
        QStringLiteral(":/installer/license/%1/license.txt").arg(strings.Language());
    // The choice rests on whether the localised file exists, not on its content: one that exists
    // but fails to decode leaves license null.
    license = QFile::exists(localised)
                  ? ReadUtf8(localised)
                  : ReadUtf8(QStringLiteral(":/installer/license/en/license.txt"));
}

LicenseController::LicenseController(StringTables const& strings, InstallerPrompts& prompts)
    : strings(strings), prompts(prompts) {}

bool LicenseController::canProceed(int direction) {
    if (direction < 0) return true;
    // A yes is asked for once; a refusal leaves hasAgreed false, so the next forward move asks
    // again.
    if (hasAgreed) return true;
    hasAgreed = prompts.AskAgreement(strings);
    return hasAgreed;
}

void LicenseController::didProceed(int) {
    model = nullptr;
    view = nullptr;
}

void LicenseController::didEnter(StepModel* enteredModel, QWidget* enteredView,
                                 SetupController* main, int) {
    model = enteredModel;
    view = enteredView;
    mainController = main;
}

}  // namespace installer
