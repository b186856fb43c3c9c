// Loading a module the way the plugin does, for the programs that test it: the
// plugin and its test must end up with the very same loaded file.
#pragma once

#include <string>

namespace standin {

// Null on failure; lastModuleError() then says why. Modules are never unloaded,
// but by a test that plays a client letting a module go.
void* loadModule(const std::string& utf8Path);
void unloadModule(void* module);
// Whether the file is loaded in the process, without loading it.
bool moduleLoaded(const std::string& utf8Path);
void* moduleSymbol(void* module, const char* name);
std::string lastModuleError();

// In the system's own form (drive letter and backslashes on Windows), since it
// ends up in settings the plugin reads as they are.
std::string executableDirectory();
std::string joinPath(const std::string& directory, const std::string& file);

}  // namespace standin
