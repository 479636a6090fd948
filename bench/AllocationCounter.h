// Counts the heap allocations of the benchmark program (operator new and
// its array form; the library's CVector and matrices go through them), so a
// benchmark can report the allocations per calculation beside its time.
#pragma once

// Allocations since the program started, from every thread.
long AllocationCount();
