// Counts the heap allocations of the benchmark program (operator new and
// its array form; the library's CVector and matrices go through them), so a
// benchmark can report the allocations per calculation beside its time, and
// the bytes they hold, so a test can compare a memory estimate with what
// was allocated.
#pragma once

// Allocations since the program started, from every thread.
long AllocationCount();

// Bytes of the blocks allocated through operator new and not yet deleted,
// as the allocator sizes them (malloc_usable_size), from every thread.
long long LiveBytes();

// The most LiveBytes held at once since the last ResetPeakBytes (or the
// start).
long long PeakBytes();

// Starts a new peak at the bytes held now.
void ResetPeakBytes();
