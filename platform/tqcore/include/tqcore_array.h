/* tqcore_array.h: a growable array whose element access is bounds-checked. */
#ifndef TQCORE_ARRAY_H
#define TQCORE_ARRAY_H

#include <cstddef>
#include <vector>

#include "tqcore_object.h"

namespace qel {

template <class T>
class Array : public Object {
 public:
  Array() = default;

  size_t Size() const { return items_.size(); }
  // Appends one element (the standard allocator's exception on failure, the
  // array unchanged).
  void Add(const T& item) { items_.push_back(item); }
  void Reserve(size_t n) { items_.reserve(n); }
  void Clear() { items_.clear(); }
  // Element i; throws Exception(kIndexOutOfBounds) when i is not below Size().
  const T& At(size_t i) const {
    if (i >= items_.size()) throw Exception(Exception::kIndexOutOfBounds);
    return items_[i];
  }

 private:
  std::vector<T> items_;
};

}  // namespace qel

#endif
