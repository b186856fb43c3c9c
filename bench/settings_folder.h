// The client's config folder for the figures that have the settings file
// written: a folder of this run's own among the system's temporary files,
// holding the file as a user may keep it. The flush of each write waits for
// the disk under it, so the figures are the disk's as much as the plugin's.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

// Made afresh, what an earlier figure wrote there gone; empty, said on
// standard error, when it cannot be made.
std::filesystem::path freshSettingsFolder();
void removeSettingsFolder(const std::filesystem::path& folder);

// The folder as getConfigPath hands it out: UTF-8, with its separator last.
std::string configPath(const std::filesystem::path& folder);
// The settings file's whole text, read as the plugin reads it, which never
// keeps the plugin from replacing the file.
bool readSettingsFile(const std::filesystem::path& folder, std::string& text);

}  // namespace bench
