#include "settings/settings_file.h"

#include <atomic>
#include <utility>

#include "host/host_calls.h"
#include "platform/platform.h"
#include "settings/settings_text.h"

namespace settings {

WriteFaults writeFaults = nullptr;

namespace {

const char NO_FOLDER[] =
    "The client named no config folder (or one too long for its buffer), so Korvane Display's settings are "
    "the defaults and are not saved";

// Taken names are skipped: another write of this process, or a leftover of
// one by a process of the same ID.
constexpr int NAME_ATTEMPTS = 8;
std::atomic<unsigned> temporaryNames{0};

// A write's temporary file, open while `file` is.
struct Temporary {
    std::string path;
    platform::File file = platform::NO_FILE;
};

bool createTemporary(const std::string& folder, Temporary& t, std::string& reason) {
    const std::string process = std::to_string(platform::processId());
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::string name = std::string(FILE_NAME) + "." + process + "-" +
                                 std::to_string(++temporaryNames) + TEMPORARY_SUFFIX;
        t.path = platform::joinPath(folder, name.c_str());
        bool exists = false;
        t.file = platform::createNewFile(t.path, exists, reason);
        if (t.file != platform::NO_FILE)
            return true;
        if (!exists)
            return false;
    }
    return false;
}

enum class Outcome { Done, Failed, Interrupted };

// One step of a write, unless a test's hook stops it first.
template <typename Run>
Outcome step(WriteStep which, std::string& reason, Run run) {
    const WriteFaults faults = writeFaults;
    switch (faults ? faults(which) : StepFault::None) {
        case StepFault::Fail:
            reason = "a test made this step fail";
            return Outcome::Failed;
        case StepFault::Interrupt:
            reason = "a test ended the write here";
            return Outcome::Interrupted;
        case StepFault::None:
            break;
    }
    return run() ? Outcome::Done : Outcome::Failed;
}

// Puts the text in the file's place in one step, or leaves the file as it
// was. A failed write takes its temporary file away again; an interrupted
// one leaves it for the next start to remove.
bool writeWhole(const SettingsFile& file, const std::string& text, bool moveAside, std::string& reason) {
    Temporary t;
    if (step(WriteStep::Create, reason, [&] { return createTemporary(file.folder, t, reason); }) !=
        Outcome::Done)
        return false;
    Outcome o = step(WriteStep::Write, reason, [&] { return platform::writeFile(t.file, text, reason); });
    if (o == Outcome::Done)
        o = step(WriteStep::Flush, reason, [&] { return platform::flushFile(t.file, reason); });
    if (o == Outcome::Done)
        o = step(WriteStep::Close, reason,
                 [&] { return platform::closeFile(std::exchange(t.file, platform::NO_FILE), reason); });
    if (o == Outcome::Done && moveAside)
        o = step(WriteStep::MoveAside, reason, [&] {
            const std::string bad = platform::joinPath(file.folder, BAD_FILE_NAME);
            std::string why;
            if (platform::replaceFile(file.path, bad, why))
                return true;
            reason = "the file there cannot be read as settings, and keeping it as " +
                     std::string(BAD_FILE_NAME) + " failed (" + why + ")";
            return false;
        });
    if (o == Outcome::Done)
        o = step(WriteStep::Replace, reason,
                 [&] { return platform::replaceFile(t.path, file.path, reason); });
    if (o == Outcome::Done) {
        // The new file is in place and whole; a folder that cannot be synced
        // (some file systems refuse) only leaves it less sure to outlast a
        // power cut, which is no reason to call the write failed.
        std::string ignored;
        step(WriteStep::SyncFolder, ignored, [&] { return platform::syncFolder(file.folder, ignored); });
        return true;
    }
    std::string ignored;
    if (t.file != platform::NO_FILE)
        platform::closeFile(t.file, ignored);
    if (o == Outcome::Failed)
        platform::removeFile(t.path);
    return false;
}

// What a rewrite starts from: the file as it is now. A file that cannot be
// taken for settings is kept aside and the rewrite starts from nothing; one
// that cannot be read at all is not written over.
bool currentText(const SettingsFile& file, std::string& text, bool& moveAside, std::string& reason) {
    moveAside = false;
    std::string why;
    switch (platform::readFile(file.path, MAX_FILE_BYTES, text, why)) {
        case platform::FileRead::Read:
            if (!isUtf8(text)) {
                text.clear();
                moveAside = true;
            }
            return true;
        case platform::FileRead::TooLarge:
            moveAside = true;
            return true;
        case platform::FileRead::Missing:
            return true;
        case platform::FileRead::Failed:
            break;
    }
    reason = "the file there cannot be read (" + why + ")";
    return false;
}

}  // namespace

Settings loadSettings(const TS3Functions& host, SettingsFile& file, std::vector<std::string>& warnings) {
    char folder[host::CONFIG_PATH_BUFFER];
    host::configPath(host, folder);
    return loadSettings(folder, file, warnings);
}

Settings loadSettings(const char* configFolder, SettingsFile& file, std::vector<std::string>& warnings) {
    file = SettingsFile{};
    if (!configFolder || !*configFolder) {
        file.failure = NO_FOLDER;
        warnings.push_back(NO_FOLDER);
        return file.written;
    }
    file.folder = configFolder;
    file.path = platform::joinPath(file.folder, FILE_NAME);
    platform::removeFilesLike(file.folder, std::string(FILE_NAME) + ".", TEMPORARY_SUFFIX);

    const std::string about = "Settings file " + file.path;
    const std::string keptAside = "; the defaults are used, and it is kept as " + std::string(BAD_FILE_NAME) +
                                  " when a setting is next saved";
    std::string text;
    std::string reason;
    switch (platform::readFile(file.path, MAX_FILE_BYTES, text, reason)) {
        case platform::FileRead::Missing:
            break;
        case platform::FileRead::TooLarge:
            warnings.push_back(about + " is larger than " + std::to_string(MAX_FILE_BYTES / 1024) + " KiB" +
                               keptAside);
            break;
        case platform::FileRead::Failed:
            warnings.push_back(about + " cannot be read (" + reason + "); the defaults are used");
            break;
        case platform::FileRead::Read:
            if (!isUtf8(text)) {
                warnings.push_back(about + " is not UTF-8 text" + keptAside);
                break;
            }
            std::vector<std::string> lines;
            file.written = readSettingsText(text, lines);
            for (const std::string& line : lines)
                warnings.push_back(about + ", " + line);
            break;
    }
    return file.written;
}

SaveResult saveSettings(SettingsFile& file, const Settings& settings, std::string& message) {
    std::string reason = NO_FOLDER;
    bool written = false;
    if (!file.path.empty()) {
        std::string text;
        bool moveAside = false;
        if (currentText(file, text, moveAside, reason)) {
            const std::string rewritten = rewriteSettingsText(text, settings);
            if (rewritten.size() > MAX_FILE_BYTES)
                reason = "it would grow past " + std::to_string(MAX_FILE_BYTES / 1024) +
                         " KiB, which the next start would not read; remove some of its other lines";
            else
                written = writeWhole(file, rewritten, moveAside, reason);
        }
    }
    if (written) {
        file.written = settings;
        file.failure.clear();
        return SaveResult::Written;
    }
    const bool told = !file.failure.empty();
    file.failure = reason;
    message = file.path.empty()
                  ? reason
                  : "Korvane Display could not save its settings to " + file.path + ": " + reason +
                        ". They stay in effect until the plugin stops; the next change tries again.";
    return told ? SaveResult::FailedAgain : SaveResult::Failed;
}

}  // namespace settings
