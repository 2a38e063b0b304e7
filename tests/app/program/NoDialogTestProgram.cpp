// The program as built while no photo window registers itself; the boxes it
// shows are written to the output and closed (PrintedBoxes.cpp).
#include "app/VelmoProgram.h"

int main(int argc, char** argv) {
    return RunVelmo(argc, argv);
}
