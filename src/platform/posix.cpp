// Without a registry, the environment variable KORVANE_LCD_LIBRARY plays the
// role of the setting that names the display library.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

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
