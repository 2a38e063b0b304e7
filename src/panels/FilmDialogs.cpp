/*
 * Registers one creator per dialog kind; each call allocates a new dialog under the parent it is
 * given.
 */
#include "panels/FilmDialogs.h"

#include "dialog/FilterDialogFactory.h"
#include "panels/BlackAndWhiteDialog.h"
#include "panels/ColorFilmDialog.h"

void RegisterFilmDialogs() {
    RegisterFilterDialogKind(0, [](QWidget* parent) { return new BlackAndWhiteDialog(parent); });
    RegisterFilterDialogKind(1, [](QWidget* parent) { return new ColorFilmDialog(parent); });
}
