/*
 * Loads shared libraries, looks up symbols in them and finds the running program's directory,
 * through Win32 or through dlopen as _WIN32 decides. Paths come and go as UTF-8: the Windows half
 * converts them to and from UTF-16 around its system calls, the other half passes the bytes on
 * unchanged. A handle from loadModule serves moduleSymbol until unloadModule gives its reference
 * back. The reason for a failure is kept per thread, so lastModuleError has to be asked on the
 * thread that failed, before another call replaces it.
 */
#include "loader/module.h"

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace standin {

namespace {

std::wstring widen(const std::string& text) {
    // The conversion call treats a length of zero as an error, so empty text never reaches it.
    if (text.empty()) {
        return {};
    }
    // The first call only measures. With an explicit length no terminator is counted, so the
    // string gets exactly the converted characters.
    int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace

void* loadModule(const std::string& utf8Path) {
    return LoadLibraryW(widen(utf8Path).c_str());
}

void unloadModule(void* module) {
    FreeLibrary(static_cast<HMODULE>(module));
}

bool moduleLoaded(const std::string& utf8Path) {
    return GetModuleHandleW(widen(utf8Path).c_str()) != nullptr;
}

void* moduleSymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::string lastModuleError() {
    // Read before anything else, since later system calls may overwrite the code.
    DWORD code = GetLastError();
    wchar_t* message = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in message, hence
    // the cast of a pointer to a pointer; LocalFree releases it below.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = "error " + std::to_string(code);
    if (length > 0) {
        std::wstring wide(message, length);
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) {
            wide.pop_back();
        }
        text += ": " + narrow(wide);
    }
    LocalFree(message);
    return text;
}

std::string executableDirectory() {
    // The path may be longer than MAX_PATH; a full buffer means it was cut.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A path that fits returns its length without the terminator, so less than the buffer
        // size; a cut one returns the full size. The buffer then doubles, from 260 to 520
        // characters and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t slash = path.find_last_of(L"\\/");
    return narrow(slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash));
}

std::string joinPath(const std::string& directory, const std::string& file) {
    if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
        return directory + file;
    }
    return directory + '\\' + file;
}

}  // namespace standin

#else

#include <dlfcn.h>
#include <unistd.h>

namespace standin {

namespace {

// dlerror() forgets its message once read, and some failures leave none.
thread_local std::string lastError;

}  // namespace

void* loadModule(const std::string& utf8Path) {
    void* module = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        lastError = error != nullptr ? error : "cannot load " + utf8Path;
    }
    return module;
}

void unloadModule(void* module) {
    dlclose(module);
}

bool moduleLoaded(const std::string& utf8Path) {
    void* module = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // A successful RTLD_NOLOAD probe also takes a reference; kept, it would hold the module loaded
    // after its owners let go.
    if (module != nullptr)
        dlclose(module);
    return module != nullptr;
}

void* moduleSymbol(void* module, const char* name) {
    // Clears any older error, so that a message found after dlsym belongs to this lookup. A symbol
    // may exist with a null address, and then there is no message.
    dlerror();
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        lastError = error != nullptr ? error : std::string(name) + " is null";
    }
    return symbol;
}

std::string lastModuleError() {
    return lastError;
}

std::string executableDirectory() {
    std::string path(256, '\0');
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts silently and adds no terminator: 256 bytes in a buffer of 256 may be
        // incomplete, so only a shorter result is accepted.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/app" the slash is at 0 and an empty substring would lose the root; "/opt/app" gives
    // "/opt".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joinPath(const std::string& directory, const std::string& file) {
    if (!directory.empty() && directory.back() == '/') {
        return directory + file;
    }
    return directory + '/' + file;
}

}  // namespace standin

#endif
