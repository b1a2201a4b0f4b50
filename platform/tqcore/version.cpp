// Version marker of the class library stand-in.
#include "tqcore.h"

extern "C" int tqcoreVersion(void) { return 1; }
