// Figure 13: what a settings change costs the thread that writes it: the file
// read again, rewritten, written to a temporary file, flushed to the disk and
// put in place, in the folder of settings_folder.h.
#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"
#include "settings_folder.h"

#include "settings/settings_file.h"

namespace bench {

bool settingsWrite(const Lengths& lengths) {
    const std::filesystem::path folder = freshSettingsFolder();
    if (folder.empty())
        return false;
    const std::string config = configPath(folder);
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
    removeSettingsFolder(folder);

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
