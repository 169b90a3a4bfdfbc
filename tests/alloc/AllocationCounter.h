#pragma once

// Counts heap allocations made on the calling thread inside a CountAllocations scope. The
// binary's global operator new/delete are replaced (AllocationCounter.cpp) to make this
// possible; outside a scope they only forward to malloc/free.

namespace kivo::test {

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    long count() const;
};

} // namespace kivo::test
