// Figure 13: what a settings change costs the thread that writes it: the file
// read again, rewritten, written to a temporary file, flushed to the disk and
// put in place, in a folder of the system's temporary files. The flush waits
// for the disk, so the figure is the disk's as much as the plugin's.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "figures.h"

#include "platform/platform.h"
#include "settings/settings_file.h"

namespace bench {

namespace {

// A file as a user may keep it: a few comments and lines of other keys.
const char USERS_FILE[] =
    "# Korvane Display\n; set on the Settings screen, or here while the client is closed\n\n"
    "private_messages=on\nchannel_messages=on\nserver_messages=on\npokes=on\nmessage_stay=until_ok\n"
    "other_tabs=shown\nfuture_option=7\n";

}  // namespace

bool settingsWrite(const Lengths& lengths) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder =
        fs::temp_directory_path(error) / ("korvane-bench-settings-" + std::to_string(platform::processId()));
    fs::remove_all(folder, error);
    if (!fs::create_directories(folder, error)) {
        std::fprintf(stderr, "korvane_bench: cannot make %s\n", folder.u8string().c_str());
        return false;
    }
    const std::string config = (folder / "").u8string();
    std::ofstream(folder / settings::FILE_NAME, std::ios::binary) << USERS_FILE;
    settings::SettingsFile file;
    std::vector<std::string> warnings;
    settings::Settings chosen = settings::loadSettings(config.c_str(), file, warnings);
    std::vector<double> writeUs;
    int failed = 0;
    std::string lastFailure;
    for (int i = 0; i < lengths.settingsWrites; ++i) {
        // One change a user makes on the screen: a switch, or the next stay.
        if (i % 2 == 0)
            chosen.pokes = !chosen.pokes;
        else
            chosen.stay = settings::nextStay(chosen.stay);
        const Clock::time_point start = Clock::now();
        const settings::SaveResult result = settings::saveSettings(file, chosen, lastFailure);
        writeUs.push_back(toMicroseconds(Clock::now() - start));
        if (result != settings::SaveResult::Written)
            ++failed;
    }
    settings::SettingsFile check;
    warnings.clear();
    const bool whole = settings::loadSettings(config.c_str(), check, warnings) == chosen && warnings.empty();
    fs::remove_all(folder, error);

    figure("13. Writing the settings file after a change");
    std::printf("   %d changes, each written whole (read, rewrite, temporary file, flush, replace)\n",
                lengths.settingsWrites);
    printValue("median", percentile(writeUs, 0.5) / 1000.0, "ms");
    printValue("worst", largest(writeUs) / 1000.0, "ms");
    if (failed > 0)
        std::printf("   %d of the writes failed, the last: %s\n", failed, lastFailure.c_str());
    if (!whole)
        std::printf("   NOT WRITTEN: the file does not read back as the last change\n");
    std::printf("\n");
    return true;
}

}  // namespace bench
