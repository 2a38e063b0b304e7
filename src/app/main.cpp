/*
 * Refuses a start without room before anything else, then registers the dialogs and outputs,
 * because RunVelmo takes its dialogs from what is already registered.
 */
#include "app/StartRefusal.h"
#include "app/VelmoProgram.h"
#include "camera/VelmoDialog.h"
#include "dialog/FilterDialogFactory.h"
#include "panels/FilmDialogs.h"
#include "sharing/SharingOutputs.h"

int main(int argc, char** argv) {
    if (std::optional<int> const refused = RefuseAStartWithoutRoom(argc, argv)) return *refused;
    RegisterFilterDialog();
    RegisterFilmDialogs();
    RegisterVelmoDialog();
    RegisterSharingOutputs();
    return RunVelmo(argc, argv);
}
