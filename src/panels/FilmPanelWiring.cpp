/*
 * Looks up a dialog's tone curve editor by key and joins its signal to the preview.
 */
#include "panels/FilmPanelWiring.h"

#include "dialog/FilterDialog.h"
#include "framework/ParameterKey.h"
#include "panels/ToneCurveControl.h"
#include "preview/Preview.h"

ToneCurveControl* ToneCurveEditorOf(FilterDialog const& dialog) {
    // An absent key or a control of another type both give null.
    return qobject_cast<ToneCurveControl*>(dialog.ControlsByKey().value("CErg"_key));
}

void ConnectToneCurveEditor(FilterDialog& dialog) {
    ToneCurveControl* const editor = ToneCurveEditorOf(dialog);
    Preview* const preview = dialog.PreviewScene();
    if (editor && preview)
        QObject::connect(editor, &ToneCurveControl::ChangeShowOriginal, preview,
                         &Preview::setShowOriginal);
}
