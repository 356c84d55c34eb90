#pragma once
// Heap allocations the calling thread has made so far: the benchmark binary's operator new
// counts them.

long allocationCount();
