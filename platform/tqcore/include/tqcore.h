/* tqcore.h: the class library stand-in. A few classes that the VML family
 * uses: the root of the class tree (qel::Object), the exceptions it throws
 * (qel::Exception), a UTF-16 string with a hash code (qel::WString), a
 * tokenizer over it (qel::WStringTokenizer), a bounds-checked array
 * (qel::Array) and an open hash map with a bucket table and an overflow pool
 * (qel::FastHashMap). Memory comes from the standard allocator; its
 * out-of-memory exception passes to the caller. */
#ifndef TQCORE_H
#define TQCORE_H

#ifndef TQCORE_API
#define TQCORE_API __attribute__((visibility("default")))
#endif

extern "C" TQCORE_API int tqcoreVersion(void);

#include "tqcore_array.h"
#include "tqcore_hashmap.h"
#include "tqcore_object.h"
#include "tqcore_string.h"

#endif
