// The display library's installer records its file in the registry, which is
// where the plugin looks for it. Files go through the wide-character API.
#include <windows.h>
// winpthreads, beneath std::thread in this build.
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

const wchar_t LCD_LIBRARY_KEY[] =
    L"SOFTWARE\\Classes\\CLSID\\{D0E790A5-01A7-49AE-AE0B-E986BDD0C21B}\\ServerBinary";

}  // namespace

bool readLcdLibraryPath(LibraryPath& path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, LCD_LIBRARY_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Zero-filled first, so a value stored without its terminator still ends in
    // a zero when it is shorter than the buffer.
    std::memset(path.bytes, 0, sizeof path.bytes);
    DWORD size = sizeof path.bytes;
    LONG status = RegQueryValueExW(key, nullptr, nullptr, nullptr, path.bytes, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(path.bytes);
    for (std::size_t i = 0; i < LIBRARY_PATH_BYTES / sizeof(wchar_t); ++i) {
        if (text[i] == L'\0')
            return i > 0;
    }
    return false;
}

void* loadLibrary(const LibraryPath& path) {
    return LoadLibraryW(reinterpret_cast<const wchar_t*>(path.bytes));
}

Symbol librarySymbol(void* library, const char* name) {
    return reinterpret_cast<Symbol>(GetProcAddress(static_cast<HMODULE>(library), name));
}

namespace {

// WaitOnAddress and WakeByAddressSingle (Windows 8 on) sleep on the word itself
// and wake within the process. They are looked up, not linked: linking them
// would add an import beyond the system DLLs the plugin may need. Where they
// are missing, an event object beside the word does the same.
using WaitOnAddressFn = BOOL(WINAPI*)(volatile VOID* address, PVOID compare, SIZE_T size, DWORD ms);
using WakeByAddressSingleFn = VOID(WINAPI*)(PVOID address);

struct AddressWaits {
    WaitOnAddressFn wait = nullptr;
    WakeByAddressSingleFn wake = nullptr;
};

const AddressWaits& addressWaits() {
    static const AddressWaits found = [] {
        AddressWaits waits;
        if (HMODULE kernelBase = GetModuleHandleW(L"kernelbase.dll")) {
            waits.wait = reinterpret_cast<WaitOnAddressFn>(
                reinterpret_cast<void*>(GetProcAddress(kernelBase, "WaitOnAddress")));
            waits.wake = reinterpret_cast<WakeByAddressSingleFn>(
                reinterpret_cast<void*>(GetProcAddress(kernelBase, "WakeByAddressSingle")));
        }
        if (!waits.wait || !waits.wake)
            waits = AddressWaits{};
        return waits;
    }();
    return found;
}

// The event is made by whichever side needs it first; a sleeper that made one
// looks at the word again after publishing it, so a waker that saw no event
// yet had already changed the word.
HANDLE eventOf(SleepWord& word) {
    if (void* event = word.event.load())
        return static_cast<HANDLE>(event);
    HANDLE made = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!made)
        return nullptr;
    void* expected = nullptr;
    if (!word.event.compare_exchange_strong(expected, made)) {
        CloseHandle(made);
        return static_cast<HANDLE>(expected);
    }
    return made;
}

}  // namespace

void sleepWhile(SleepWord& word, std::uint32_t expected, std::chrono::nanoseconds timeout) {
    if (timeout.count() <= 0)
        return;
    // Whole milliseconds, rounded up, so the sleep never ends before its time.
    const DWORD ms = static_cast<DWORD>((timeout.count() + 999999) / 1000000);
    if (const AddressWaits& waits = addressWaits(); waits.wait) {
        waits.wait(reinterpret_cast<volatile VOID*>(&word.value), &expected, sizeof expected, ms);
        return;
    }
    HANDLE event = eventOf(word);
    if (word.value.load() != expected)
        return;
    if (event) {
        WaitForSingleObject(event, ms);
        return;
    }
    // Without an event the word is looked at every millisecond.
    for (DWORD slept = 0; slept < ms && word.value.load() == expected; ++slept)
        Sleep(1);
}

void wakeSleeper(SleepWord& word) {
    if (const AddressWaits& waits = addressWaits(); waits.wake) {
        waits.wake(reinterpret_cast<PVOID>(&word.value));
        return;
    }
    if (void* event = word.event.load())
        SetEvent(static_cast<HANDLE>(event));
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Sleep rounds up to the system's timer tick (15.6 ms unless something asked
// for finer); a high-resolution timer does not.
void sleepBriefly(SleepWord& word, std::chrono::nanoseconds duration) {
    if (!word.timer)
        word.timer =
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (word.timer) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>((duration.count() + 99) / 100);
        if (SetWaitableTimer(static_cast<HANDLE>(word.timer), &due, 0, nullptr, nullptr, FALSE) &&
            WaitForSingleObject(static_cast<HANDLE>(word.timer), INFINITE) == WAIT_OBJECT_0)
            return;
    }
    Sleep(static_cast<DWORD>((duration.count() + 999999) / 1000000));
}

void releaseSleepWord(SleepWord& word) {
    if (void* event = word.event.exchange(nullptr))
        CloseHandle(static_cast<HANDLE>(event));
    if (word.timer)
        CloseHandle(static_cast<HANDLE>(word.timer));
    word.timer = nullptr;
}

ModulePin pinOwnModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&pinOwnModule)), &module))
        return nullptr;
    return module;
}

void releaseModuleAtThreadEnd(ModulePin pin) {
    if (pin)
        FreeLibraryAndExitThread(static_cast<HMODULE>(pin), 0);
}

ThreadId currentThreadId() {
    return GetCurrentThreadId();
}

// winpthreads keeps a thread's handle open until the thread is joined or
// detached.
ThreadId threadIdOf(std::thread& thread) {
    return GetThreadId(static_cast<HANDLE>(pthread_gethandle(thread.native_handle())));
}

// Detaching a thread that has ended gives its record back as joining does.
void joinThread(std::thread& thread) {
    HANDLE handle = static_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    if (handle && WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0)
        thread.detach();
    else
        thread.join();
}

namespace {

// Strict: a path that is not UTF-8 names no file, rather than a wrong one.
bool widePath(const std::string& utf8, std::wstring& wide) {
    wide.clear();
    if (utf8.empty())
        return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                               wide.data(), length) == length;
}

std::string utf8Of(const wchar_t* wide, int length) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), bytes, nullptr, nullptr);
    return text;
}

// The system's own words for the error, which the client's log shows as UTF-8.
bool failed(const char* call, DWORD error, std::string& reason) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length > 0 ? utf8Of(text, static_cast<int>(length)) : std::string();
    if (text)
        LocalFree(text);
    while (!words.empty() &&
           (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    reason = std::string(call) + ": " + (words.empty() ? "error " + std::to_string(error) : words);
    return false;
}

bool failed(const char* call, std::string& reason) {
    return failed(call, GetLastError(), reason);
}

bool notUtf8(std::string& reason) {
    reason = "the path is not UTF-8 text";
    return false;
}

}  // namespace

std::string joinPath(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + name;
}

FileRead readFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason) {
    bytes.clear();
    std::wstring wide;
    if (!widePath(path, wide)) {
        notUtf8(reason);
        return FileRead::Failed;
    }
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY)
            return FileRead::Missing;
        // A folder opens only with backup semantics; without, it is refused.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            reason = "a folder is where the file should be";
        else
            failed("CreateFileW", error, reason);
        return FileRead::Failed;
    }
    // One byte past the limit tells a file that is too large.
    FileRead result = FileRead::Read;
    char chunk[4096];
    while (result == FileRead::Read) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            failed("ReadFile", reason);
            result = FileRead::Failed;
        } else if (got == 0) {
            break;
        } else if (bytes.size() + got > limit) {
            result = FileRead::TooLarge;
        } else {
            bytes.append(chunk, got);
        }
    }
    CloseHandle(file);
    if (result != FileRead::Read)
        bytes.clear();
    return result;
}

File createNewFile(const std::string& path, bool& exists, std::string& reason) {
    exists = false;
    std::wstring wide;
    if (!widePath(path, wide)) {
        notUtf8(reason);
        return NO_FILE;
    }
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        failed("CreateFileW", error, reason);
        return NO_FILE;
    }
    return reinterpret_cast<File>(file);
}

bool writeFile(File file, const std::string& bytes, std::string& reason) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes.data() + done, chunk, &wrote, nullptr))
            return failed("WriteFile", reason);
        done += wrote;
    }
    return true;
}

bool flushFile(File file, std::string& reason) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(file)) || failed("FlushFileBuffers", reason);
}

bool closeFile(File file, std::string& reason) {
    return CloseHandle(reinterpret_cast<HANDLE>(file)) || failed("CloseHandle", reason);
}

// Another program that has the file open without sharing deletion (a virus
// scanner, an indexer, a second client reading it) makes the replace fail for
// a moment. The temporary file was made in the same folder just before, so
// even "access denied" here is such a moment rather than a folder closed to
// writing.
bool replaceFile(const std::string& from, const std::string& to, std::string& reason) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!widePath(from, wideFrom) || !widePath(to, wideTo))
        return notUtf8(reason);
    // A reader holds the file for a moment only, but two clients writing
    // and reading it in turn can meet many times in a row.
    constexpr int ATTEMPTS = 12;
    constexpr DWORD LONGEST_PAUSE_MS = 32;
    DWORD pause = 1;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = GetLastError();
        const bool held =
            error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
        if (!held || attempt == ATTEMPTS)
            return failed("MoveFileExW", error, reason);
        Sleep(pause);
        pause = std::min<DWORD>(2 * pause, LONGEST_PAUSE_MS);
    }
}

bool syncFolder(const std::string&, std::string&) {
    return true;
}

bool removeFile(const std::string& path) {
    std::wstring wide;
    return widePath(path, wide) && DeleteFileW(wide.c_str());
}

std::size_t removeFilesLike(const std::string& folder, const std::string& prefix, const std::string& suffix) {
    std::wstring pattern;
    if (!widePath(joinPath(folder, (prefix + "*" + suffix).c_str()), pattern))
        return 0;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    std::size_t removed = 0;
    do {
        // The pattern also matches short 8.3 names; the long name decides.
        const std::string text = utf8Of(found.cFileName, static_cast<int>(wcslen(found.cFileName)));
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            text.size() < prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
            text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        if (removeFile(joinPath(folder, text.c_str())))
            ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

std::uint32_t processId() {
    return GetCurrentProcessId();
}

}  // namespace platform
