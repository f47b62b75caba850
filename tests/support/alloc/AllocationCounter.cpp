/*
 * Replaces the global operator new and delete with malloc and free, and on a thread that has
 * called Start it sorts allocations by return address into a fixed table or a bare tally. The
 * table and tallies are shared and unlocked, while the counting flag is per thread, so only one
 * thread may count at a time.
 */
#include "AllocationCounter.h"
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" char __executable_start;
extern "C" char etext;

namespace {

constexpr size_t kMaxRecords = 1 << 16;

// Plain storage: recording must not allocate.
Allocation records[kMaxRecords];
size_t recordCount = 0;
size_t otherCount = 0;
bool overflowed = false;
thread_local bool counting = false;

bool InOwnCode(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    return a >= reinterpret_cast<uintptr_t>(&__executable_start) && a < reinterpret_cast<uintptr_t>(&etext);
}

void Record(size_t size, bool array, const void* caller) {
    if (!counting) return;
    if (!InOwnCode(caller)) {
        ++otherCount;
    } else if (recordCount < kMaxRecords) {
        records[recordCount++] = {size, array};
    } else {
        overflowed = true;
    }
}

void* Allocate(size_t size) {
    // malloc(0) may return null, which would be mistaken here for running out of memory, so zero
    // bytes become one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace AllocationCounter {

void Start() { counting = true; }
void Stop() { counting = false; }
// Filling the vector itself goes through the replaced operator new, so call Stop first or the copy
// is counted too.
std::vector<Allocation> OwnAllocations() { return std::vector<Allocation>(records, records + recordCount); }
size_t OtherAllocations() { return otherCount; }
bool Overflowed() { return overflowed; }
void Clear() {
    recordCount = 0;
    otherCount = 0;
    overflowed = false;
}

}  // namespace AllocationCounter

// noinline: the return address must be the caller's, not an inlined frame's.
__attribute__((noinline)) void* operator new(size_t size) {
    Record(size, false, __builtin_return_address(0));
    return Allocate(size);
}
__attribute__((noinline)) void* operator new[](size_t size) {
    Record(size, true, __builtin_return_address(0));
    return Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
