/*
 * Backs the global operator new with malloc behind an atomic countdown that FailNextOffThread arms
 * and that refuses allocations until it runs out.
 */
#include "FailingAllocations.h"
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> toFail{0};
std::atomic<std::thread::id> spared;
std::atomic<int> failed{0};

void* Allocate(std::size_t size) {
    // With one failure left and two threads past the load, fetch_sub returns 1 and 0, so just one
    // throws.
    if (toFail.load() > 0 && std::this_thread::get_id() != spared.load() && toFail.fetch_sub(1) > 0) {
        ++failed;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhaustion.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

namespace FailingAllocations {

void FailNextOffThread(int count, std::thread::id keep) {
    failed = 0;
    spared = keep;
    // Armed last: a thread that sees the new count also sees the new spared id and the zeroed
    // tally.
    toFail = count;
}
int Failed() { return failed.load(); }

}  // namespace FailingAllocations

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
