#include "alloc_count.h"

#include <cstddef>

// glibc's own allocator, which the counting functions below hand every call to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// Per thread, so counting costs the measured code no locked instruction; the benchmarks
// measure the main thread. Initial-exec: reaching it must not itself allocate.
__attribute__((tls_model("initial-exec"))) thread_local long allocations = 0;
}  // namespace

long allocationCount() {
    return allocations;
}

// Every allocation of the benchmark binary, Box2D's and SDL's included, comes through here;
// kept in a file of its own so no caller sees through it.
extern "C" {
void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    ++allocations;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    ++allocations;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    ++allocations;
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return 12;  // ENOMEM
    }
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}
