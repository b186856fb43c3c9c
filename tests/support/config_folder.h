// A config folder of the test's own for the client stand-in: start-up reads
// its settings from there, and with none it would warn in the client's log at
// every start. Removed at the end of the test program.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "client/client_standin.h"

namespace testsupport {

inline const std::filesystem::path& testConfigFolder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::random_device seed;
            path = std::filesystem::temp_directory_path() / ("korvane-config-" + std::to_string(seed()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// An empty folder each time: what an earlier test wrote there goes.
inline void useFreshConfigFolder() {
    const std::filesystem::path& folder = testConfigFolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    clientstandin::setConfigPath(folder.u8string());
}

}  // namespace testsupport
