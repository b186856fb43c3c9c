/*
 * Serves the test helpers from Linux facilities: the environment for the library setting, /proc
 * for thread and memory figures, pthreads for foreign threads and descriptor duplication for
 * output capture. The helpers share no state beyond what the process itself holds, such as its
 * environment and descriptor 1. The /proc readers answer 0 when their source cannot be opened.
 */
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "support/system.h"

namespace testsupport {

void setLcdLibrarySetting(const std::string& utf8Path) {
    setenv("KORVANE_LCD_LIBRARY", utf8Path.c_str(), 1);
}

// An environment value always ends in a zero, so the unterminated case is a
// value one byte longer than the limit allows.
void setLcdLibrarySettingOfSize(std::size_t bytes, bool terminated) {
    // For 520 bytes, the terminated case has 519 letters and a zero, the other 520 letters and a
    // zero. `bytes` must be at least 1 when terminated, or the subtraction wraps around.
    std::string value(terminated ? bytes - 1 : bytes, 'a');
    setenv("KORVANE_LCD_LIBRARY", value.c_str(), 1);
}

void clearLcdLibrarySetting() {
    unsetenv("KORVANE_LCD_LIBRARY");
}

std::size_t threadCount() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            // Each thread has a directory named after its ID; this skips "." and "..".
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(dir);
    }
    return count;
}

namespace {

// Lives on the stack of runOnSystemThreads() and is used by each thread it makes, so they must be
// joined before that function returns.
struct SystemThreads {
    explicit SystemThreads(const std::function<void()>& w) : work(w) {}
    const std::function<void()>& work;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t worked = 0;
    bool released = false;
};

void* systemThread(void* context) {
    SystemThreads& threads = *static_cast<SystemThreads*>(context);
    threads.work();
    std::unique_lock<std::mutex> lock(threads.mutex);
    ++threads.worked;
    threads.changed.notify_all();
    // The predicate matters: threads already parked here are also woken by each later thread's
    // notify_all() and must go back to waiting.
    threads.changed.wait(lock, [&] { return threads.released; });
    return nullptr;
}

}  // namespace

std::size_t runOnSystemThreads(std::size_t count, const std::function<void()>& work) {
    SystemThreads threads(work);
    std::vector<pthread_t> made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, systemThread, &threads) != 0)
            break;
        made.push_back(thread);
        std::unique_lock<std::mutex> lock(threads.mutex);
        // Holds back the next thread until this one's work is done: after the third is made,
        // `worked` must reach 3.
        threads.changed.wait(lock, [&] { return threads.worked == made.size(); });
    }
    {
        // Also reached when a creation failed midway; the threads made until then are parked and
        // could not be joined otherwise.
        std::lock_guard<std::mutex> lock(threads.mutex);
        threads.released = true;
        threads.changed.notify_all();
    }
    for (pthread_t thread : made)
        pthread_join(thread, nullptr);
    return made.size();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

std::size_t heapBytesInUse() {
    return __sanitizer_get_current_allocated_bytes();
}
#else
std::size_t heapBytesInUse() {
    // mallinfo2() counts in size_t, so large heaps do not wrap as in mallinfo()'s int fields.
    return mallinfo2().uordblks;
}
#endif

std::size_t residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // statm counts in pages: 2500 resident pages of 4096 bytes give 10,240,000.
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

int StdoutCapture::redirectToTemporaryFile(std::string& path) {
    // A writable array, since mkstemp() replaces the X's in place with the name it chose.
    char name[] = "/tmp/korvane-stdout-XXXXXX";
    int fd = mkstemp(name);
    path = name;
    // Duplicated before dup2() replaces descriptor 1, or the original output would be lost. The
    // caller flushes stdout first, so that text still buffered does not land in the file.
    int saved = dup(1);
    dup2(fd, 1);
    close(fd);
    return saved;
}

void StdoutCapture::restore(int saved) {
    dup2(saved, 1);
    close(saved);
}

}  // namespace testsupport
