/*
 * Counts heap allocations per thread by replacing the global operators. Each form of new goes
 * through Allocate or AllocateAligned, which raise a thread-local counter before asking the C
 * library; the delete forms leave it alone, so it only grows. AllocationScope notes the counter
 * when it is built, and count() returns the difference.
 */
#include "common/alloc_counter.h"

#include <cstdlib>
#include <new>

// Every form of operator new and delete is replaced, so that what one form allocates the
// matching form frees (sanitizers check that pairing).
namespace {
// Being thread-local it needs no lock, and its constant initial value makes it usable by
// allocations that run before main.
thread_local size_t gAllocations = 0;

void* Allocate(std::size_t size) {
    ++gAllocations;
    // malloc(0) may return null, which the callers would take for a lack of memory.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++gAllocations;
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc expects a multiple of the alignment: 20 bytes at 16 become 32. Size 0 stays 0,
    // so the next line asks for one full unit.
    std::size_t rounded = (size + a - 1) / a * a;
    return std::aligned_alloc(a, rounded ? rounded : a);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
// free accepts memory from malloc and aligned_alloc alike, so all forms can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace gloop::test {
AllocationScope::AllocationScope() : start_(gAllocations) {}
// Has to be called on the thread that built the scope, as each thread has its own counter.
size_t AllocationScope::count() const { return gAllocations - start_; }
}  // namespace gloop::test
