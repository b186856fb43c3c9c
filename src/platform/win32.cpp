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
