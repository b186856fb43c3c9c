// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <io.h>
#include <malloc.h>
#include <tlhelp32.h>

#include <cstdio>

#include "bench_system.h"
#include "display/display_control.h"

namespace benchsystem {

namespace {

// The path goes into this key's unnamed value under HKEY_LOCAL_MACHINE, so writing it takes rights
// to that hive.
const wchar_t LCD_LIBRARY_KEY[] =
    L"SOFTWARE\\Classes\\CLSID\\{D0E790A5-01A7-49AE-AE0B-E986BDD0C21B}\\ServerBinary";

}  // namespace

const char* systemName() {
    return "windows";
}

void setLcdLibrarySetting(const std::string& utf8Path) {
    const std::u16string wide = standin::fromUtf8(utf8Path);
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, LCD_LIBRARY_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the closing null: a path of 10 UTF-16 units is stored as
    // (10 + 1) * 2 = 22 bytes.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

int hideStandardOutput() {
    // Text still buffered belongs to the real output, so it has to leave before descriptor 1 is
    // redirected.
    std::fflush(stdout);
    const int saved = _dup(1);
    std::FILE* null = std::fopen("NUL", "w");
    if (saved >= 0 && null)
        _dup2(_fileno(null), 1);
    if (null)
        std::fclose(null);
    return saved;
}

void restoreStandardOutput(int saved) {
    // What was printed while hidden must drain into NUL before descriptor 1 points back at the
    // real output.
    std::fflush(stdout);
    if (saved < 0)
        return;
    _dup2(saved, 1);
    _close(saved);
}

std::size_t blockSize(void* block) {
    return _msize(block);
}

// The DLL is linked statically and allocates through its own operator new.
bool countsModuleHeap() {
    return false;
}

std::vector<long> threadIds() {
    std::vector<long> ids;
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    THREADENTRY32 entry;
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self)
            ids.push_back(static_cast<long>(entry.th32ThreadID));
    }
    CloseHandle(snapshot);
    return ids;
}

// Windows counts thread time in scheduler ticks of about 15 ms.
long long threadCpuNs(long) {
    return -1;
}

bool threadCounters(ThreadCounters&) {
    return false;
}

bool pinCurrentThread(int cpu) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // A negative cpu gives the thread the whole process mask again. SetThreadAffinityMask returns
    // the previous mask, or 0 on failure.
    if (cpu < 0)
        return GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
               SetThreadAffinityMask(GetCurrentThread(), process) != 0;
    // One bit per CPU: cpu 3 gives mask 8.
    return SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu) != 0;
}

bool pinThread(long threadId, int cpu) {
    HANDLE thread =
        OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, static_cast<DWORD>(threadId));
    if (!thread)
        return false;
    const bool pinned = SetThreadAffinityMask(thread, DWORD_PTR{1} << cpu) != 0;
    // The affinity stays with the thread after its handle is closed.
    CloseHandle(thread);
    return pinned;
}

int cpuCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

}  // namespace benchsystem
