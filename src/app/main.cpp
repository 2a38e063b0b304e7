#include "app/VelmoProgram.h"
#include "camera/VelmoDialog.h"
#include "dialog/FilterDialogFactory.h"
#include "panels/FilmDialogs.h"

int main(int argc, char** argv) {
    RegisterFilterDialog();
    RegisterFilmDialogs();
    RegisterVelmoDialog();
    return RunVelmo(argc, argv);
}
