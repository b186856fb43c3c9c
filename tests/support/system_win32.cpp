// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/display_control.h"
#include "support/system.h"

namespace testsupport {

namespace {

const wchar_t LCD_LIBRARY_KEY[] =
    L"SOFTWARE\\Classes\\CLSID\\{D0E790A5-01A7-49AE-AE0B-E986BDD0C21B}\\ServerBinary";

// Writes the key's unnamed default value, creating the key if needed. Writing under
// HKEY_LOCAL_MACHINE normally takes elevated rights; if the key cannot be opened, the setting
// stays as it was and the caller is not told.
void setDefaultValue(const void* data, DWORD bytes, DWORD type) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, LCD_LIBRARY_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, nullptr, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

}  // namespace

void setLcdLibrarySetting(const std::string& utf8Path) {
    std::u16string wide = standin::fromUtf8(utf8Path);
    // The registry wants the size in bytes with the terminator counted: a path of 10 UTF-16 units
    // is stored as 22 bytes.
    setDefaultValue(wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)), REG_SZ);
}

void setLcdLibrarySettingOfSize(std::size_t bytes, bool terminated) {
    // 520 bytes make 260 units, the last of them turned into the zero when terminated. `bytes`
    // must be even, and at least 2 for the terminated case.
    std::vector<char16_t> value(bytes / sizeof(char16_t), u'a');
    if (terminated)
        value.back() = 0;
    setDefaultValue(value.data(), static_cast<DWORD>(bytes), REG_BINARY);
}

void clearLcdLibrarySetting() {
    // Removes the whole key along with its default value; RegDeleteKeyW() refuses a key that has
    // subkeys.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, LCD_LIBRARY_KEY);
}

std::size_t threadCount() {
    std::size_t count = 0;
    // A thread snapshot covers the whole system whatever process ID is passed, hence the owner
    // check in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 entry;
    // Thread32First() fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self)
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

namespace {

struct SystemThreads {
    const std::function<void()>& work;
    // Auto-reset: one thread is done with its work.
    HANDLE worked;
    // Manual-reset: once set it stays set, so a single SetEvent() frees all the threads, even one
    // that has signalled `worked` but not yet begun to wait.
    HANDLE released;
};

DWORD WINAPI systemThread(void* context) {
    SystemThreads& threads = *static_cast<SystemThreads*>(context);
    threads.work();
    SetEvent(threads.worked);
    WaitForSingleObject(threads.released, INFINITE);
    return 0;
}

}  // namespace

std::size_t runOnSystemThreads(std::size_t count, const std::function<void()>& work) {
    SystemThreads threads{work, CreateEventW(nullptr, FALSE, FALSE, nullptr),
                          CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::vector<HANDLE> made;
    if (threads.worked && threads.released) {
        made.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            HANDLE thread = CreateThread(nullptr, 0, systemThread, &threads, 0, nullptr);
            if (!thread)
                break;
            made.push_back(thread);
            // This wait resets the event, so the next round blocks until the next thread signals,
            // which keeps the work one at a time.
            WaitForSingleObject(threads.worked, INFINITE);
        }
        SetEvent(threads.released);
    }
    // Waited for one by one, as WaitForMultipleObjects() takes at most 64 handles. The events are
    // closed only afterwards, because the threads use them until they end.
    for (HANDLE thread : made) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (threads.worked)
        CloseHandle(threads.worked);
    if (threads.released)
        CloseHandle(threads.released);
    return made.size();
}

// The C runtime's own heap, where malloc and free of every module that uses
// that runtime go.
std::size_t heapBytesInUse() {
    // Zeroed, because a null entry pointer makes _heapwalk() start at the first block. The walk
    // stops at the heap's end or at an error, and the sum then covers the blocks met so far.
    _HEAPINFO block{};
    std::size_t used = 0;
    while (_heapwalk(&block) == _HEAPOK) {
        if (block._useflag == _USEDENTRY)
            used += block._size;
    }
    return used;
}

std::size_t residentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    // The working set is the part of the process's memory that is in RAM, already in bytes.
    return counters.WorkingSetSize;
}

int StdoutCapture::redirectToTemporaryFile(std::string& path) {
    char directory[MAX_PATH];
    char name[MAX_PATH];
    GetTempPathA(MAX_PATH, directory);
    // With 0 as the number, Windows picks an unused name and creates the empty file, so _open()
    // below needs no _O_CREAT.
    GetTempFileNameA(directory, "kvo", 0, name);
    path = name;
    int saved = _dup(1);
    // Binary mode keeps "\n" as one byte; text() reads the file in binary too, so the captured
    // text matches what was written.
    int fd = _open(name, _O_WRONLY | _O_TRUNC | _O_BINARY);
    _dup2(fd, 1);
    _close(fd);
    return saved;
}

void StdoutCapture::restore(int saved) {
    // Closes the temporary file's last descriptor as it puts the old output back, which lets
    // text() delete the file afterwards.
    _dup2(saved, 1);
    _close(saved);
}

}  // namespace testsupport
