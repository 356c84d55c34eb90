#include "alloc_count.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread, so counting costs the measured code no locked instruction; the benchmarks
// measure the main thread.
thread_local long allocations = 0;
}  // namespace

long allocationCount() {
    return allocations;
}

// Every allocation of the benchmark binary goes through here; kept in a file of its own so
// no caller sees through it.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
