/*
 * Holds the one count that all the guards share.
 */
#include "preview/OnlyOnce.h"

int OnlyOnce::count = 0;
