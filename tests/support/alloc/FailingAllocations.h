#pragma once
#include <thread>

// Linking FailingAllocations.cpp replaces the global operator new of the test program: once
// armed, the next allocations on any thread but the one spared throw std::bad_alloc, as on a
// machine out of memory.
namespace FailingAllocations {

void FailNextOffThread(int count, std::thread::id spared);
int Failed();  // allocations refused since armed

}  // namespace FailingAllocations
