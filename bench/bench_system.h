// What the benchmark needs of the system it runs on, one file per system
// (bench_posix.cpp, bench_win32.cpp). A measure a system cannot take answers
// -1 or false, and the figure says it is native only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace benchsystem {

// "native" or "windows": the column a report's figures go in.
const char* systemName();

// The setting through which the plugin finds the display library.
void setLcdLibrarySetting(const std::string& utf8Path);

// Standard output goes nowhere until restored with what hide returned.
int hideStandardOutput();
void restoreStandardOutput(int saved);

// The allocator's size of a block, for counting the heap in use.
std::size_t blockSize(void* block);
// Whether the plugin module's memory goes through this program's operator new,
// so the heap figures count it.
bool countsModuleHeap();

// The threads of the process, by the system's id.
std::vector<long> threadIds();
// A thread's CPU time in ns; -1 when the system cannot tell it finely enough.
long long threadCpuNs(long threadId);

// The calling thread's context switches (involuntary: the scheduler took the
// CPU; voluntary: the thread blocked) and page faults so far; false when the
// system does not count them.
struct ThreadCounters {
    long long involuntarySwitches = 0;
    long long voluntarySwitches = 0;
    long long pageFaults = 0;
};
bool threadCounters(ThreadCounters& counters);

// Keeps a thread on one CPU (the calling one on any of the process's CPUs
// again for -1); false when it cannot. The other thread is named by the
// system's id (threadIds), as the plugin's own thread is out of reach.
bool pinCurrentThread(int cpu);
bool pinThread(long threadId, int cpu);
int cpuCount();

}  // namespace benchsystem
