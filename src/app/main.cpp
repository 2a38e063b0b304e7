#include "app/VelmoProgram.h"

int main(int argc, char** argv) { return RunVelmo(argc, argv); }
