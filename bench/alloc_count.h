#pragma once
// Heap allocations the benchmark binary has made so far: its operator new counts them.

long allocationCount();
