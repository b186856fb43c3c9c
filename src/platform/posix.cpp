// Without a registry, the environment variable KORVANE_LCD_LIBRARY plays the
// role of the setting that names the display library.
#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform.h"

namespace platform {

bool readLcdLibraryPath(LibraryPath& path) {
    const char* value = std::getenv("KORVANE_LCD_LIBRARY");
    if (!value || !*value)
        return false;
    std::size_t size = std::strlen(value) + 1;
    if (size > LIBRARY_PATH_BYTES)
        return false;
    std::memcpy(path.bytes, value, size);
    return true;
}

void* loadLibrary(const LibraryPath& path) {
    return dlopen(reinterpret_cast<const char*>(path.bytes), RTLD_NOW | RTLD_LOCAL);
}

Symbol librarySymbol(void* library, const char* name) {
    return reinterpret_cast<Symbol>(dlsym(library, name));
}

// std::atomic<std::uint32_t> is a plain 32-bit word, which is what a futex is.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void sleepWhile(SleepWord& word, std::uint32_t expected, std::chrono::nanoseconds timeout) {
    if (timeout.count() <= 0)
        return;
    const timespec relative{static_cast<time_t>(timeout.count() / 1000000000),
                            static_cast<long>(timeout.count() % 1000000000)};
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word.value), FUTEX_WAIT_PRIVATE, expected, &relative,
            nullptr, 0);
}

void wakeSleeper(SleepWord& word) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word.value), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

void releaseSleepWord(SleepWord&) {}

void sleepBriefly(SleepWord&, std::chrono::nanoseconds duration) {
    const timespec span{static_cast<time_t>(duration.count() / 1000000000),
                        static_cast<long>(duration.count() % 1000000000)};
    nanosleep(&span, nullptr);
}

ModulePin pinOwnModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pinOwnModule), &info) == 0 || !info.dli_fname)
        return nullptr;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// Nothing unloads a module and ends the thread in one call here; returning
// into a module that dlclose may just have unmapped would crash.
void releaseModuleAtThreadEnd(ModulePin) {}

}  // namespace platform
