// Heap in use, counted by this program's global allocation functions
// (heap.cpp). Natively the plugin module takes its memory through the same
// operator new: the executable comes first in the dynamic symbol lookup, so its
// definition interposes on libstdc++'s for the loaded plugin and stand-ins too
// (the Windows DLL has an allocator of its own, so there the heap figures are
// left out). Every allocation is counted as it happens, so no short peak slips
// between samples, and the stand-ins' few bytes make the figure an upper bound
// for the plugin. Sizes are the allocator's usable sizes, taken alike on
// allocation and release.
#pragma once

#include <atomic>

namespace heap {

extern std::atomic<long long> live;
extern std::atomic<long long> peak;
extern std::atomic<long long> allocations;

// The peak is followed only while a figure watches it: from the bytes live now
// until stopWatching, which answers the peak seen.
void watchFromHere();
long long stopWatching();

}  // namespace heap
