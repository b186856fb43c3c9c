#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench_system.h"

namespace benchsystem {

const char* systemName() {
    return "native";
}

void setLcdLibrarySetting(const std::string& utf8Path) {
    setenv("KORVANE_LCD_LIBRARY", utf8Path.c_str(), 1);
}

int hideStandardOutput() {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0)
        dup2(null, STDOUT_FILENO);
    if (null >= 0)
        close(null);
    return saved;
}

void restoreStandardOutput(int saved) {
    std::fflush(stdout);
    if (saved < 0)
        return;
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

std::size_t blockSize(void* block) {
    return malloc_usable_size(block);
}

// The executable comes first in the dynamic symbol lookup, so its operator new
// interposes on libstdc++'s for the loaded plugin and stand-ins too.
bool countsModuleHeap() {
    return true;
}

std::vector<long> threadIds() {
    std::vector<long> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.')
                ids.push_back(std::strtol(entry->d_name, nullptr, 10));
        }
        closedir(tasks);
    }
    return ids;
}

// Linux gives every thread of the process a CPU clock by its thread id, in the
// encoding glibc uses for pthread_getcpuclockid; the clock counts in ns, where
// /proc's counters tick at 100 Hz, far too coarse for a thread that runs a few
// µs four times a second.
long long threadCpuNs(long threadId) {
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned long>(threadId) << 3) | 6u);
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return -1;
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool threadCounters(ThreadCounters& counters) {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0)
        return false;
    counters.involuntarySwitches = usage.ru_nivcsw;
    counters.voluntarySwitches = usage.ru_nvcsw;
    counters.pageFaults = usage.ru_minflt + usage.ru_majflt;
    return true;
}

namespace {

bool pin(pthread_t thread, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}

}  // namespace

// The CPUs the process may run on, taken before anything was pinned.
const cpu_set_t& allowedCpus() {
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    return allowed;
}

bool pinCurrentThread(int cpu) {
    allowedCpus();
    if (cpu < 0)
        return pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &allowedCpus()) == 0;
    return pin(pthread_self(), cpu);
}

bool pinThread(long threadId, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(static_cast<pid_t>(threadId), sizeof set, &set) == 0;
}

int cpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}

}  // namespace benchsystem
