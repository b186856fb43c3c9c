// The few things the plugin needs from the operating system, behind one small
// interface. Each system has its own implementation file, chosen by the build.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace platform {

// The setting that names the display library must fit this buffer, its
// terminating zero included; a longer value is not used.
constexpr std::size_t LIBRARY_PATH_BYTES = 520;

struct LibraryPath {
    alignas(8) unsigned char bytes[LIBRARY_PATH_BYTES];
};

// Reads the display library's file name from the system's setting. False when
// the setting is missing, empty, unreadable or does not end in a zero in time.
bool readLcdLibraryPath(LibraryPath& path);

// Loads the library for the rest of the process's life (it is never unloaded).
void* loadLibrary(const LibraryPath& path);

// Any entry point, to be cast to its real type by the caller; null when absent.
using Symbol = void (*)();
Symbol librarySymbol(void* library, const char* name);

// A word one thread sleeps on until another wakes it or a time has passed: a
// futex on Linux, an event object kept beside the word on Windows. Waking never
// blocks the waking thread; what the word holds is the caller's to decide.
struct SleepWord {
    std::atomic<std::uint32_t> value{0};
    std::atomic<void*> event{nullptr};
    // Windows: the timer of sleepBriefly, made on first use by the one thread
    // that sleeps on the word.
    void* timer = nullptr;
};

// Sleeps while `value` holds `expected`, for `timeout` at most. It may return
// early, so the caller looks again at what it waits for.
void sleepWhile(SleepWord& word, std::uint32_t expected, std::chrono::nanoseconds timeout);
// Wakes the thread sleeping on the word, if one does: one system call.
void wakeSleeper(SleepWord& word);
void releaseSleepWord(SleepWord& word);

// A short sleep of the thread that sleeps on the word, which nothing cuts
// short, as fine as the system's timers allow (about 0.1 ms on Linux and on
// Windows 10 and later; a millisecond or more before that).
void sleepBriefly(SleepWord& word, std::chrono::nanoseconds duration);

// A reference on the module that holds the plugin's own code, so that it stays
// loaded while a thread of it runs on after the client has let it go; null
// when none could be taken.
using ModulePin = void*;
ModulePin pinOwnModule();

// A thread's very last act: gives the pin back without returning into the
// module, which that may unload. Windows can (the call ends the thread); where
// a system cannot, the module stays pinned for the rest of the process and
// this returns for the thread to end.
void releaseModuleAtThreadEnd(ModulePin pin);

// --- Threads ---
// The C++ runtime's own answer to "which thread is this", and its join, cost
// nothing on the threads it made. On Windows (winpthreads) both need a record
// of the calling thread, which for a thread someone else made, as every
// thread the client calls the exports on, is made on the spot and, when the
// thread ends, kept in a pool that the module's own copy of the runtime never
// gives back: some 500 bytes for each client thread alive at once, lost when
// the module is unloaded. So the plugin asks the system instead.

// A thread as the system names it, unique among the threads that are alive.
using ThreadId = std::uintptr_t;
// The id of no thread.
constexpr ThreadId NO_THREAD = 0;

// The calling thread's id: GetCurrentThreadId / pthread_self.
ThreadId currentThreadId();
// The id the thread, made and not yet joined or detached, finds as its own.
ThreadId threadIdOf(std::thread& thread);
// Waits for the thread to end and lets it go, as join does, without a record
// of the calling thread: join on Windows would make one.
void joinThread(std::thread& thread);

// --- Files, for the settings file ---
// Paths are UTF-8 text. Windows converts them strictly (a path that is not
// UTF-8 opens nothing) and uses its wide-character file API, so any folder
// name works. A failed call describes why in `reason`, in the system's words.

// The folder and a file name in it, with one separator between them.
std::string joinPath(const std::string& folder, const char* name);

enum class FileRead { Read, Missing, TooLarge, Failed };
// The whole file when it holds at most `limit` bytes. A folder that does not
// exist, or a path through a file, is Missing as a file would be; a folder
// where the file should be is Failed. Readers never keep the file from being
// replaced (Windows: they share delete).
FileRead readFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason);

// A file open for writing; NO_FILE for none.
using File = std::intptr_t;
constexpr File NO_FILE = -1;

// Creates a file that did not exist, for writing: O_EXCL / CREATE_NEW.
// `exists` tells a name taken already from the other failures.
File createNewFile(const std::string& path, bool& exists, std::string& reason);
bool writeFile(File file, const std::string& bytes, std::string& reason);
// What was written reaches the disk before this returns: fsync / FlushFileBuffers.
bool flushFile(File file, std::string& reason);
bool closeFile(File file, std::string& reason);
// Puts `from` in the place of `to` in one step, whatever was there before:
// rename / MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH,
// retried a few times on Windows while another program holds the file.
bool replaceFile(const std::string& from, const std::string& to, std::string& reason);
// Makes a replace in the folder last across a power cut (POSIX: fsync of the
// folder; Windows: the replace wrote through already).
bool syncFolder(const std::string& folder, std::string& reason);
bool removeFile(const std::string& path);
// Removes the files of the folder whose names start with `prefix` and end with
// `suffix`; answers how many it removed.
std::size_t removeFilesLike(const std::string& folder, const std::string& prefix, const std::string& suffix);

std::uint32_t processId();

}  // namespace platform
