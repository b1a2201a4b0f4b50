// Version marker of the utility library stand-in.
#include "zavut_io.h"

extern "C" ZAVUT_API int zavutVersion(void) { return 1; }
