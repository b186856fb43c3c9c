/*
 * Gives a benchmark a settings folder of its own under the system's temporary directory, holding
 * one prepared file, and reads that file back or removes the folder afterwards.
 */
#include "settings_folder.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/platform.h"
#include "settings/settings_file.h"

namespace bench {

namespace {

// A few comments and lines of other keys, which every write keeps.
const char USERS_FILE[] =
    "# Korvane Display\n; set on the Settings screen, or here while the client is closed\n\n"
    "private_messages=on\nchannel_messages=on\nserver_messages=on\npokes=on\nmessage_stay=until_ok\n"
    "other_tabs=shown\nfuture_option=7\n";

}  // namespace

std::filesystem::path freshSettingsFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder =
        fs::temp_directory_path(error) / ("korvane-bench-settings-" + std::to_string(platform::processId()));
    // Leftovers must go first: create_directories returns false for a folder that already exists,
    // which would count as a failure here. Callers get an empty path on failure.
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder, error)) {
        std::fprintf(stderr, "korvane_bench: cannot make %s\n", folder.u8string().c_str());
        return {};
    }
    // The temporary stream closes at the end of this statement, before the folder is returned.
    // Binary mode keeps the line ends as "\n" on Windows too.
    std::ofstream(folder / settings::FILE_NAME, std::ios::binary) << USERS_FILE;
    return folder;
}

void removeSettingsFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string configPath(const std::filesystem::path& folder) {
    // Joining an empty name adds a trailing separator: "/tmp/a" becomes "/tmp/a/".
    return (folder / "").u8string();
}

bool readSettingsFile(const std::filesystem::path& folder, std::string& text) {
    std::string reason;
    return platform::readFile(platform::joinPath(folder.u8string(), settings::FILE_NAME),
                              settings::MAX_FILE_BYTES, text, reason) == platform::FileRead::Read;
}

}  // namespace bench
