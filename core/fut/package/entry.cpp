// Library entry hook.
#include "fut_types.h"
