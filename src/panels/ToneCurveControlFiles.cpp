/*
 * Writes the edited curve to a file and reads one back, with names and error messages going
 * through whichever prompts are in force. Loading settles every failure before it touches the
 * editor, so a cancelled or refused file leaves the curve as it was. After a good read the canvas,
 * sliders and keys follow the new curve in turn.
 */
#include "panels/CurveCanvas.h"
#include "panels/ToneCurveControl.h"
#include "panels/ToneCurveFile.h"
#include "panels/ToneCurveFilePrompts.h"

ToneCurveFilePrompts& ToneCurveControl::Prompts() {
    static DialogToneCurveFilePrompts dialogs;
    return prompts ? *prompts : dialogs;
}

void ToneCurveControl::SetFilePrompts(ToneCurveFilePrompts* given) {
    prompts = given;
}

void ToneCurveControl::Save() {
    // Taken before the dialog runs, so the file gets the curve as it stood when Save was called.
    QString const text = ToneCurveFileText(toneCurve.Flatten());
    QString const name = Prompts().AskSaveFileName();
    if (name.isEmpty()) return;
    if (!WriteToneCurveFile(WithToneCurveSuffix(name), text)) {
        Prompts().ShowError(this, tr("The file could not be written"));
    }
}

void ToneCurveControl::Load() {
    QString const name = Prompts().AskOpenFileName();
    if (name.isEmpty()) return;
    ToneCurveFileRead const read = ReadToneCurveFile(name);
    switch (read.error) {
        case ToneCurveFileError::CannotOpen:
            Prompts().ShowError(this, tr("The file could not be opened"));
            return;
        case ToneCurveFileError::Malformed:
            Prompts().ShowError(this, tr("Error while parsing XML"));
            return;
        case ToneCurveFileError::None:
            break;
    }
    toneCurve.Reset(ToneCurve::kAllChannels);
    toneCurve.Unflatten(read.curve, ToneCurve::kAllChannels);
    curveCanvas->update();
    UpdateSlidersFromValues();
    sendAllCurves();
    // Comes last, once the new curve has been sent for all channels.
    emit AddUndoStep();
}
