#pragma once
#include <cstddef>
#include <vector>

// Counts the calls of the global operator new and new[] that our own code
// makes on the thread that is counting. Linking this file replaces the
// global operators for the whole test program.
//
// Only operator new is counted: Mesa and the rest of the GL stack are C and
// allocate with malloc, so their work inside GL calls never shows here. The
// one C++ library under GL, LLVM in llvmpipe's shader compiler, does call
// operator new: calls whose return address lies outside the executable's
// own code (where kivacore and tarn are linked) are tallied apart.
struct Allocation {
    size_t size;
    bool array;
};

namespace AllocationCounter {

void Start();  // counts this thread's allocations from now
void Stop();
std::vector<Allocation> OwnAllocations();  // since the last Clear
size_t OtherAllocations();                 // by shared libraries (LLVM) on this thread
bool Overflowed();                         // more than the record holds
void Clear();

}  // namespace AllocationCounter
