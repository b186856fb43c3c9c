// Without a registry, the environment variable KORVANE_LCD_LIBRARY plays the
// role of the setting that names the display library.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/platform.h"

namespace platform {

// The size counts the terminating zero: 519 characters need 520 bytes and fit, 520 characters are
// refused. On refusal `path` is left untouched.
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
    // RTLD_NOW resolves functions during the load, so an unresolvable one fails here and not at
    // its first call. RTLD_LOCAL keeps the library's symbols from resolving those of libraries
    // loaded later.
    return dlopen(reinterpret_cast<const char*>(path.bytes), RTLD_NOW | RTLD_LOCAL);
}

Symbol librarySymbol(void* library, const char* name) {
    return reinterpret_cast<Symbol>(dlsym(library, name));
}

// std::atomic<std::uint32_t> is a plain 32-bit word, which is what a futex is.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

// The kernel compares the word with `expected` and goes to sleep as one step. A waker must
// therefore change the value before it calls wakeSleeper: a sleeper that comes late then finds a
// different value and returns at once. The result is ignored, as a wake, a timeout, a signal and a
// changed value all just return.
void sleepWhile(SleepWord& word, std::uint32_t expected, std::chrono::nanoseconds timeout) {
    if (timeout.count() <= 0)
        return;
    // The nanosecond part must stay below one second, hence the split: 1500000000 ns becomes 1 s
    // and 500000000 ns.
    const timespec relative{static_cast<time_t>(timeout.count() / 1000000000),
                            static_cast<long>(timeout.count() % 1000000000)};
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word.value), FUTEX_WAIT_PRIVATE, expected, &relative,
            nullptr, 0);
}

void wakeSleeper(SleepWord& word) {
    // The PRIVATE form matches the one in sleepWhile; it finds sleepers of this process only. At
    // most one is woken.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word.value), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

// The futex needs nothing beside the word itself, so there is nothing to give back.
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
    // RTLD_NOLOAD only adds a reference to a module that is already loaded, found here by the
    // address of this very function. It gives null rather than loading another copy.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

// Nothing unloads a module and ends the thread in one call here; returning
// into a module that dlclose may just have unmapped would crash.
void releaseModuleAtThreadEnd(ModulePin) {}

// glibc's pthread_t is the address of the thread's own record: never zero.
ThreadId currentThreadId() {
    return static_cast<ThreadId>(pthread_self());
}

ThreadId threadIdOf(std::thread& thread) {
    return static_cast<ThreadId>(thread.native_handle());
}

void joinThread(std::thread& thread) {
    thread.join();
}

namespace {

bool failed(const char* call, std::string& reason) {
    // Taken first, because building the text below may change errno. The result is false in every
    // case, so callers can write `call == 0 || failed(...)`.
    const int error = errno;
    reason = std::string(call) + ": " + std::generic_category().message(error);
    return false;
}

}  // namespace

// An empty folder gives the bare name, which is relative to the current directory; "a" and "a/"
// both give "a/name".
std::string joinPath(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

FileRead readFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileRead::Missing;
        failed("open", reason);
        return FileRead::Failed;
    }
    FileRead result = FileRead::Read;
    // Opening a folder for reading succeeds here, so it has to be told from a file after the open.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        failed("fstat", reason);
        result = FileRead::Failed;
    } else if (S_ISDIR(info.st_mode)) {
        reason = "a folder is where the file should be";
        result = FileRead::Failed;
    }
    // One byte past the limit tells a file that is too large.
    char chunk[4096];
    while (result == FileRead::Read) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failed("read", reason);
            result = FileRead::Failed;
        } else if (got == 0) {
            break;
        } else if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            // With a limit of 5000, a chunk of 4096 and then one of 904 bytes still fit; 905 would
            // end here. Counting what was read also catches a file that grows meanwhile.
            result = FileRead::TooLarge;
        } else {
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    // No partial content reaches the caller.
    if (result != FileRead::Read)
        bytes.clear();
    return result;
}

File createNewFile(const std::string& path, bool& exists, std::string& reason) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Must read errno before failed() runs, whose string work may overwrite it.
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0)
        failed("open", reason);
    return fd < 0 ? NO_FILE : fd;
}

bool writeFile(File file, const std::string& bytes, std::string& reason) {
    // One write may take only part of the data: if 6 of 10 bytes went out, the next call starts at
    // byte 6 with 4 left. Empty data succeeds without a call.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return failed("write", reason);
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool flushFile(File file, std::string& reason) {
    return fsync(static_cast<int>(file)) == 0 || failed("fsync", reason);
}

// The descriptor is gone after close whatever it answers (Linux), so it is
// never closed twice.
bool closeFile(File file, std::string& reason) {
    return close(static_cast<int>(file)) == 0 || failed("close", reason);
}

bool replaceFile(const std::string& from, const std::string& to, std::string& reason) {
    // Rename works only within one file system, so `from` belongs in the same folder as `to`.
    return std::rename(from.c_str(), to.c_str()) == 0 || failed("rename", reason);
}

bool syncFolder(const std::string& folder, std::string& reason) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failed("open", reason);
    // The reason is composed before close, which could change errno.
    const bool synced = fsync(fd) == 0 || failed("fsync", reason);
    close(fd);
    return synced;
}

bool removeFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

std::size_t removeFilesLike(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    std::size_t removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        // The length check keeps the suffix comparison inside the name and stops prefix and suffix
        // from sharing characters: "abc" does not match "ab" with "bc", as 3 is less than 4.
        if (length < prefix.size() + suffix.size() ||
            std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) ||
            std::strcmp(entry->d_name + length - suffix.size(), suffix.c_str()))
            continue;
        // Only successful removals count; a folder with a matching name is not removed by unlink
        // and is passed over.
        if (removeFile(joinPath(folder, entry->d_name)))
            ++removed;
    }
    closedir(dir);
    return removed;
}

std::uint32_t processId() {
    return static_cast<std::uint32_t>(getpid());
}

}  // namespace platform
