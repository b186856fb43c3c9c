#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/system.h"

namespace testsupport {

void setLcdLibrarySetting(const std::string& utf8Path) {
    setenv("KORVANE_LCD_LIBRARY", utf8Path.c_str(), 1);
}

// An environment value always ends in a zero, so the unterminated case is a
// value one byte longer than the limit allows.
void setLcdLibrarySettingOfSize(std::size_t bytes, bool terminated) {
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
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(dir);
    }
    return count;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

std::size_t heapBytesInUse() {
    return __sanitizer_get_current_allocated_bytes();
}
#else
std::size_t heapBytesInUse() {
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
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

int StdoutCapture::redirectToTemporaryFile(std::string& path) {
    char name[] = "/tmp/korvane-stdout-XXXXXX";
    int fd = mkstemp(name);
    path = name;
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
