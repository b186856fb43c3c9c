// The display library's installer records its file in the registry; that value
// is the only setting the plugin reads.
#include <windows.h>

#include <cstring>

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

}  // namespace platform
