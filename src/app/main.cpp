#include "app/VelmoProgram.h"
#include "dialog/FilterDialogFactory.h"
#include "panels/FilmDialogs.h"

int main(int argc, char** argv) {
    RegisterFilterDialog();
    RegisterFilmDialogs();
    return RunVelmo(argc, argv);
}
