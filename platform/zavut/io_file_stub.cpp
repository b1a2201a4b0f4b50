// Temporary: file streams arrive with the IO objects.
#include "zavut_io.h"

extern "C" uint32_t IOOpenFilePath(HIOFILE* out, const char* path) { return 0xFFF9; }
