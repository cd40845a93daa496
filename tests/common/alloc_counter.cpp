#include "common/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local size_t gAllocations = 0;
}

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace gloop::test {
AllocationScope::AllocationScope() : start_(gAllocations) {}
size_t AllocationScope::count() const { return gAllocations - start_; }
}  // namespace gloop::test
