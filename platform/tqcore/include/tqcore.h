/* tqcore.h: the class library stand-in. */
#ifndef TQCORE_H
#define TQCORE_H

#define TQCORE_API __attribute__((visibility("default")))

extern "C" TQCORE_API int tqcoreVersion(void);

#endif
