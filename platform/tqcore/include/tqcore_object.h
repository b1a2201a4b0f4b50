/* tqcore_object.h: the root class of the class library and its exception. */
#ifndef TQCORE_OBJECT_H
#define TQCORE_OBJECT_H

#include <cstdint>

#ifndef TQCORE_API
#define TQCORE_API __attribute__((visibility("default")))
#endif

namespace qel {

// Root of the class tree: every class of the library that is used through a
// pointer to its base derives from it.
class TQCORE_API Object {
 public:
  virtual ~Object() = default;
  // A hash code for the object; the base class gives 0.
  virtual uint32_t HashCode() const { return 0; }
};

// The one exception class of the library, with a code saying what failed.
class TQCORE_API Exception : public Object {
 public:
  enum Code : uint32_t {
    kIndexOutOfBounds = 1,  // an array index not below the array's size
    kNoSuchElement = 2,     // a tokenizer asked for a token past its end
  };
  explicit Exception(Code code) : code_(code) {}
  Code code() const { return code_; }

 private:
  Code code_;
};

}  // namespace qel

#endif
