#include "app/VelmoProgram.h"
#include "dialog/FilterDialogFactory.h"

int main(int argc, char** argv) {
    RegisterFilterDialog();
    return RunVelmo(argc, argv);
}
