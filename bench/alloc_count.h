#pragma once
// Heap allocations the calling thread has made so far: the benchmark binary's malloc (and
// calloc, realloc and the aligned forms, so operator new and C libraries alike) counts them.

long allocationCount();
