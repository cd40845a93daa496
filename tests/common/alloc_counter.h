// Counts heap allocations made on this thread while a scope is open. Link the test binary
// with gloop_test_alloc, which replaces the global operator new.
#pragma once

#include <cstddef>

namespace gloop::test {

/// Allocations since construction.
class AllocationScope {
public:
    AllocationScope();
    size_t count() const;

private:
    size_t start_;
};

}  // namespace gloop::test
