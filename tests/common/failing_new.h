// failing_new.h: a replacement of the global allocator that can be told to
// fail, for the programs that test the library's answers to std::bad_alloc.
// Include it in exactly one file of a program built apart from the others.
#ifndef ZAV_TESTS_COMMON_FAILING_NEW_H
#define ZAV_TESTS_COMMON_FAILING_NEW_H

#include <cstdlib>
#include <new>

namespace {
long g_failAfter = -1;  // allocations left before one fails; -1: never
bool g_failed = false;  // set once an allocation has failed
}  // namespace

void* operator new(std::size_t n) {
  if (g_failAfter == 0) {
    g_failed = true;
    throw std::bad_alloc();
  }
  if (g_failAfter > 0) --g_failAfter;
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#endif
