// The settings file on a real disk: what a file holds when the plugin starts,
// what a change leaves in it, files that cannot be read, writes stopped
// between their steps, folders that cannot be written and two writers. The
// files are made and looked at through the standard library, apart from the
// code under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/client_standin.h"
#include "host/host_calls.h"
#include "platform/platform.h"
#include "settings/settings_file.h"
#include "settings/settings_text.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using settings::MessageStay;
using settings::SaveResult;
using settings::Settings;
using settings::SettingsFile;
using settings::StepFault;
using settings::WriteStep;

const char DEFAULT_TEXT[] =
    "private_messages=on\nchannel_messages=on\nserver_messages=on\npokes=on\nmessage_stay=until_ok\n"
    "other_tabs=shown\n";

// The defaults with one change.
Settings with(const std::function<void(Settings&)>& change) {
    Settings s;
    change(s);
    return s;
}
const Settings DEFAULTS;
const Settings POKES_OFF = with([](Settings& s) { s.pokes = false; });
const Settings STAY_30 = with([](Settings& s) { s.stay = MessageStay::Seconds30; });

// Folder names the cases run in: plain, and one a code page would mangle.
const char* const FOLDER_NAMES[] = {"plain", "Настройки 設定 ü 🎮"};

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Comment lines that fill the text up to `bytes` together with its last line.
std::string paddedTo(std::size_t bytes, const std::string& lastLine) {
    std::string text;
    while (text.size() + lastLine.size() < bytes) {
        const std::size_t room = bytes - lastLine.size() - text.size();
        const std::size_t length = std::min<std::size_t>(room, 100);
        text += length == 1 ? std::string("\n") : "#" + std::string(length - 2, 'x') + "\n";
    }
    return text + lastLine;
}

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<unsigned> made{0};
        root = fs::temp_directory_path() /
               ("korvane-settings-" + std::to_string(platform::processId()) + "-" + std::to_string(++made));
        fs::remove_all(root);
        fs::create_directories(root);
        useFolder(FOLDER_NAMES[0]);
    }

    void TearDown() override {
        settings::writeFaults = nullptr;
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    // A fresh folder of that name; the config folder as the client gives it
    // (ending in a separator) is utf8Folder().
    void useFolder(const std::string& utf8Name) {
        folder = root / fs::u8path(utf8Name);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    std::string utf8Folder() const { return (folder / "").u8string(); }
    fs::path file() const { return folder / settings::FILE_NAME; }
    fs::path badFile() const { return folder / settings::BAD_FILE_NAME; }

    Settings load(SettingsFile& f, std::vector<std::string>& warnings) const {
        return settings::loadSettings(utf8Folder().c_str(), f, warnings);
    }
    Settings load() const {
        SettingsFile f;
        std::vector<std::string> warnings;
        const Settings read = load(f, warnings);
        EXPECT_EQ(warnings, std::vector<std::string>{});
        return read;
    }

    // The temporary files in the folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().u8string();
            if (name != settings::FILE_NAME && name != settings::BAD_FILE_NAME)
                names.push_back(name);
        }
        return names;
    }

    fs::path root;
    fs::path folder;
};

struct FileCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    Settings read;
    // What each warning names, in order; one warning each.
    std::vector<const char*> warnings;
    Settings saved;
    std::string after;
    // What the file was kept as; nullopt: no file was kept.
    std::optional<std::string> bad;
};

std::vector<FileCase> fileCases() {
    const std::string restAfterPokes =
        "private_messages=on\nchannel_messages=on\nserver_messages=on\nmessage_stay=until_ok\nother_tabs="
        "shown\n";
    const std::string pokesOffText = "pokes=off\n" + restAfterPokes;
    const std::string defaultPokesOff =
        "private_messages=on\nchannel_messages=on\nserver_messages=on\npokes=off\nmessage_stay=until_ok\n"
        "other_tabs=shown\n";
    // With every key there, so that a rewrite keeps the size.
    const std::string exactly64 = paddedTo(settings::MAX_FILE_BYTES, pokesOffText);
    const std::string over64 = paddedTo(settings::MAX_FILE_BYTES + 1, pokesOffText);
    const Settings allOff = with([](Settings& s) {
        s.privateMessages = s.channelMessages = s.serverMessages = s.pokes = s.otherTabsShown = false;
        s.stay = MessageStay::Seconds60;
    });
    std::vector<FileCase> cases = {
        {"missing", std::nullopt, DEFAULTS, {}, DEFAULTS, DEFAULT_TEXT, std::nullopt},
        {"empty", "", DEFAULTS, {}, POKES_OFF, defaultPokesOff, std::nullopt},
        {"every key off",
         "private_messages=off\nchannel_messages=off\nserver_messages=off\npokes=off\nmessage_stay=60\n"
         "other_tabs=hidden\n",
         allOff,
         {},
         with([](Settings& s) { s.stay = MessageStay::Seconds10; }),
         "private_messages=on\nchannel_messages=on\nserver_messages=on\npokes=on\nmessage_stay=10\n"
         "other_tabs=shown\n",
         std::nullopt},
        {"spaces around key and value",
         " pokes \t=  off \nmessage_stay =30\n",
         with([](Settings& s) {
             s.pokes = false;
             s.stay = MessageStay::Seconds30;
         }),
         {},
         STAY_30,
         " pokes \t=  on \nmessage_stay =30\nprivate_messages=on\nchannel_messages=on\nserver_messages=on\n"
         "other_tabs=shown\n",
         std::nullopt},
        {"comments, unknown keys and blank lines",
         "# mine\n\n; also mine\nfuture_option = 7\npokes=off\n   # indented\nPokes=on\n",
         POKES_OFF,
         {},
         STAY_30,
         "# mine\n\n; also mine\nfuture_option = 7\npokes=on\n   # indented\nPokes=on\nprivate_messages=on\n"
         "channel_messages=on\nserver_messages=on\nmessage_stay=30\nother_tabs=shown\n",
         std::nullopt},
        {"CRLF line ends",
         "# mine\r\npokes=off\r\n",
         POKES_OFF,
         {},
         with([](Settings& s) {
             s.pokes = false;
             s.otherTabsShown = false;
         }),
         "# mine\r\npokes=off\r\nprivate_messages=on\r\nchannel_messages=on\r\nserver_messages=on\r\n"
         "message_stay=until_ok\r\nother_tabs=hidden\r\n",
         std::nullopt},
        {"last line without a line end",
         "pokes=off\n# note",
         POKES_OFF,
         {},
         POKES_OFF,
         "pokes=off\n# note\n" + restAfterPokes,
         std::nullopt},
        {"byte order mark",
         "\xEF\xBB\xBFpokes=off\r\n",
         POKES_OFF,
         {},
         POKES_OFF,
         "\xEF\xBB\xBFpokes=off\r\nprivate_messages=on\r\nchannel_messages=on\r\nserver_messages=on\r\n"
         "message_stay=until_ok\r\nother_tabs=shown\r\n",
         std::nullopt},
        {"a key set twice",
         "pokes=on\n# between\npokes=off\n",
         POKES_OFF,
         {"line 3"},
         POKES_OFF,
         "pokes=off\n# between\n" + restAfterPokes,
         std::nullopt},
        {"a value the key does not take",
         "pokes=maybe\nmessage_stay=30\n",
         STAY_30,
         {"line 1"},
         STAY_30,
         "pokes=on\nmessage_stay=30\nprivate_messages=on\nchannel_messages=on\nserver_messages=on\n"
         "other_tabs=shown\n",
         std::nullopt},
        {"a bad value after a good one",
         "pokes=off\npokes=yes\n",
         POKES_OFF,
         {"line 2"},
         POKES_OFF,
         pokesOffText,
         std::nullopt},
        {"a line that is not key=value",
         "hello\npokes=off\n",
         POKES_OFF,
         {"line 1"},
         POKES_OFF,
         "hello\n" + pokesOffText,
         std::nullopt},
        {"three problems, three warnings",
         "pokes=off\npokes=on\nmessage_stay=5\nwhat\n",
         DEFAULTS,
         {"line 2", "line 3", "line 4"},
         DEFAULTS,
         "pokes=on\nmessage_stay=until_ok\nwhat\n"
         "private_messages=on\nchannel_messages=on\nserver_messages=on\nother_tabs=shown\n",
         std::nullopt},
        {"UTF-8 beyond ASCII",
         "# Einstellungen für 設定 🎮\npokes=off\n",
         POKES_OFF,
         {},
         POKES_OFF,
         "# Einstellungen für 設定 🎮\n" + pokesOffText,
         std::nullopt},
        {"64 KiB", exactly64, POKES_OFF, {}, POKES_OFF, exactly64, std::nullopt},
        {"64 KiB + 1", over64, DEFAULTS, {"larger than 64 KiB"}, POKES_OFF, defaultPokesOff, over64},
    };
    const char* const notUtf8[][2] = {
        {"a lead byte without its continuation", "pokes=off\n\xC3\x28\n"},
        {"an overlong form", "# \xC0\xAF\npokes=off\n"},
        {"a surrogate", "# \xED\xA0\x80\npokes=off\n"},
        {"a sequence cut by the end", "pokes=off\n# \xE2\x82"},
        {"a lone continuation byte", "\x80pokes=off\n"},
        {"Latin-1", "# f\xFCr\npokes=off\n"},
    };
    for (const auto& [name, text] : notUtf8)
        cases.push_back({name, text, DEFAULTS, {"not UTF-8"}, POKES_OFF, defaultPokesOff, text});
    return cases;
}

TEST_F(SettingsFileTest, EachFileReadsAsItSaysAndAChangeRewritesOnlyThePluginsValues) {
    for (const char* folderName : FOLDER_NAMES) {
        for (const FileCase& c : fileCases()) {
            SCOPED_TRACE(std::string(c.name) + " in " + folderName);
            useFolder(folderName);
            if (c.before)
                writeBytes(file(), *c.before);

            SettingsFile f;
            std::vector<std::string> warnings;
            EXPECT_EQ(load(f, warnings), c.read);
            EXPECT_EQ(f.written, c.read);
            ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
            for (std::size_t i = 0; i < warnings.size(); ++i) {
                EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
                EXPECT_NE(warnings[i].find(file().u8string()), std::string::npos) << warnings[i];
            }
            // Reading changes nothing on the disk.
            EXPECT_EQ(fs::exists(file()), c.before.has_value());
            EXPECT_FALSE(fs::exists(badFile()));

            std::string message;
            ASSERT_EQ(settings::saveSettings(f, c.saved, message), SaveResult::Written) << message;
            EXPECT_EQ(readBytes(file()), c.after);
            EXPECT_EQ(f.written, c.saved);
            EXPECT_EQ(fs::exists(badFile()), c.bad.has_value());
            EXPECT_EQ(c.bad ? readBytes(badFile()) : "", c.bad.value_or(""));
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
            // The rewrite reads back as what was saved. Only a line the
            // plugin does not own, kept as it was, may still be warned of.
            SettingsFile again;
            warnings.clear();
            EXPECT_EQ(load(again, warnings), c.saved);
            for (const std::string& warning : warnings)
                EXPECT_NE(warning.find("is not key=value"), std::string::npos) << warning;
        }
    }
}

TEST_F(SettingsFileTest, EveryValueOfEveryKeyReadsAndWritesBack) {
    const struct {
        const char* line;
        std::function<void(Settings&)> change;
    } values[] = {
        {"private_messages=off", [](Settings& s) { s.privateMessages = false; }},
        {"channel_messages=off", [](Settings& s) { s.channelMessages = false; }},
        {"server_messages=off", [](Settings& s) { s.serverMessages = false; }},
        {"pokes=off", [](Settings& s) { s.pokes = false; }},
        {"message_stay=10", [](Settings& s) { s.stay = MessageStay::Seconds10; }},
        {"message_stay=30", [](Settings& s) { s.stay = MessageStay::Seconds30; }},
        {"message_stay=60", [](Settings& s) { s.stay = MessageStay::Seconds60; }},
        {"other_tabs=hidden", [](Settings& s) { s.otherTabsShown = false; }},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.line);
        const Settings expected = with(v.change);
        writeBytes(file(), std::string(v.line) + "\n");
        EXPECT_EQ(load(), expected);

        // From the defaults' file, the one line changes and nothing else.
        writeBytes(file(), DEFAULT_TEXT);
        SettingsFile f;
        std::vector<std::string> warnings;
        ASSERT_EQ(load(f, warnings), DEFAULTS);
        std::string message;
        ASSERT_EQ(settings::saveSettings(f, expected, message), SaveResult::Written) << message;
        std::string text = DEFAULT_TEXT;
        const std::string key = std::string(v.line).substr(0, std::string(v.line).find('='));
        const std::size_t at = text.find(key + "=");
        text.replace(at, text.find('\n', at) - at, v.line);
        EXPECT_EQ(readBytes(file()), text);
        EXPECT_EQ(load(), expected);
    }
    EXPECT_EQ(settings::stayDuration(MessageStay::UntilOk).count(), 0);
    EXPECT_EQ(settings::stayDuration(MessageStay::Seconds60).count(), 60);
    EXPECT_EQ(settings::nextStay(MessageStay::Seconds60), MessageStay::UntilOk);
}

// Lines the user adds while the plugin runs survive its next write, and an
// older kept file gives way to a newer one.
TEST_F(SettingsFileTest, AWriteStartsFromTheFileAsItIsNow) {
    SettingsFile f;
    std::vector<std::string> warnings;
    load(f, warnings);
    writeBytes(file(), "# added by hand\nmessage_stay=30\n");
    std::string message;
    ASSERT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::Written) << message;
    EXPECT_EQ(readBytes(file()),
              "# added by hand\nmessage_stay=until_ok\nprivate_messages=on\nchannel_messages=on\n"
              "server_messages=on\npokes=off\nother_tabs=shown\n");

    writeBytes(badFile(), "older");
    writeBytes(file(), "# \xFF\n");
    ASSERT_EQ(settings::saveSettings(f, STAY_30, message), SaveResult::Written) << message;
    EXPECT_EQ(readBytes(badFile()), "# \xFF\n");
    EXPECT_EQ(load(), STAY_30);
}

// A rewrite that would not be read at the next start is not made.
TEST_F(SettingsFileTest, AWriteThatWouldGrowPast64KiBIsRefused) {
    const std::string full = paddedTo(settings::MAX_FILE_BYTES, "pokes=off\n");
    writeBytes(file(), full);
    SettingsFile f;
    std::vector<std::string> warnings;
    ASSERT_EQ(load(f, warnings), POKES_OFF);
    std::string message;
    EXPECT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::Failed);
    EXPECT_NE(message.find("64 KiB"), std::string::npos) << message;
    EXPECT_EQ(readBytes(file()), full);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(SettingsFileTest, ALeftoverTemporaryFileIsRemovedAtStartAndNothingElse) {
    const std::string leftover = std::string(settings::FILE_NAME) + ".4242-7" + settings::TEMPORARY_SUFFIX;
    writeBytes(folder / leftover, "pokes=of");
    writeBytes(folder / "other.ini.tmp", "theirs");
    writeBytes(badFile(), "kept");
    writeBytes(file(), "pokes=off\n");
    EXPECT_EQ(load(), POKES_OFF);
    EXPECT_FALSE(fs::exists(folder / leftover));
    EXPECT_EQ(readBytes(folder / "other.ini.tmp"), "theirs");
    EXPECT_EQ(readBytes(badFile()), "kept");
}

TEST_F(SettingsFileTest, AFolderWhereTheFileShouldBeIsNeitherReadNorReplaced) {
    fs::create_directories(file() / "inside");
    SettingsFile f;
    std::vector<std::string> warnings;
    EXPECT_EQ(load(f, warnings), DEFAULTS);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot be read"), std::string::npos) << warnings[0];

    std::string message;
    EXPECT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::Failed);
    EXPECT_NE(message.find(file().u8string()), std::string::npos) << message;
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(f.written, DEFAULTS);
    // Told once: the next change tries again and fails alike.
    EXPECT_EQ(settings::saveSettings(f, STAY_30, message), SaveResult::FailedAgain);
}

// A process stopped before any step of a write leaves the old file or the new
// one whole, and the next start reads it without a warning and removes
// what the write left behind.
TEST_F(SettingsFileTest, AWriteInterruptedAtAnyStepLeavesAWholeFile) {
    static WriteStep stopAt;
    const std::string old = "# mine\npokes=off\n";
    const std::string written =
        "# mine\npokes=off\nprivate_messages=on\nchannel_messages=on\nserver_messages=on\n"
        "message_stay=30\nother_tabs=shown\n";
    const Settings changed = with([](Settings& s) {
        s.pokes = false;
        s.stay = MessageStay::Seconds30;
    });
    const struct {
        WriteStep step;
        bool replaced;
        bool leftover;
    } steps[] = {
        {WriteStep::Create, false, false}, {WriteStep::Write, false, true},
        {WriteStep::Flush, false, true},   {WriteStep::Close, false, true},
        {WriteStep::Replace, false, true}, {WriteStep::SyncFolder, true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.step));
        writeBytes(file(), old);
        SettingsFile f;
        std::vector<std::string> warnings;
        ASSERT_EQ(load(f, warnings), POKES_OFF);
        stopAt = s.step;
        settings::writeFaults = [](WriteStep step) {
            return step == stopAt ? StepFault::Interrupt : StepFault::None;
        };
        std::string message;
        settings::saveSettings(f, changed, message);
        settings::writeFaults = nullptr;

        EXPECT_EQ(readBytes(file()), s.replaced ? written : old);
        EXPECT_EQ(leftovers().size(), s.leftover ? 1u : 0u);
        EXPECT_EQ(load(), s.replaced ? changed : POKES_OFF);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// The same for a file kept aside: stopped after the rename, the old file is
// whole under its new name.
TEST_F(SettingsFileTest, AWriteInterruptedAfterKeepingABadFileLeavesItWhole) {
    const std::string bad = "pokes=off\n\xC3\x28\n";
    writeBytes(file(), bad);
    SettingsFile f;
    std::vector<std::string> warnings;
    load(f, warnings);
    settings::writeFaults = [](WriteStep step) {
        return step == WriteStep::Replace ? StepFault::Interrupt : StepFault::None;
    };
    std::string message;
    settings::saveSettings(f, POKES_OFF, message);
    settings::writeFaults = nullptr;
    EXPECT_EQ(readBytes(badFile()), bad);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(load(), DEFAULTS);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A step that fails leaves the old file as it was and nothing beside it; the
// user hears of it once, until a write works again.
TEST_F(SettingsFileTest, AFailedStepLeavesTheOldFileAndIsToldOnce) {
    static WriteStep failAt;
    const std::string old = "# mine\r\npokes=off\r\n";
    for (WriteStep step :
         {WriteStep::Create, WriteStep::Write, WriteStep::Flush, WriteStep::Close, WriteStep::Replace}) {
        SCOPED_TRACE(static_cast<int>(step));
        writeBytes(file(), old);
        SettingsFile f;
        std::vector<std::string> warnings;
        load(f, warnings);
        failAt = step;
        settings::writeFaults = [](WriteStep s) { return s == failAt ? StepFault::Fail : StepFault::None; };
        std::string message;
        EXPECT_EQ(settings::saveSettings(f, STAY_30, message), SaveResult::Failed);
        EXPECT_NE(message.find("could not save"), std::string::npos) << message;
        EXPECT_EQ(settings::saveSettings(f, DEFAULTS, message), SaveResult::FailedAgain);
        EXPECT_EQ(readBytes(file()), old);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        EXPECT_EQ(f.written, POKES_OFF);

        settings::writeFaults = nullptr;
        ASSERT_EQ(settings::saveSettings(f, STAY_30, message), SaveResult::Written) << message;
        EXPECT_EQ(f.written, STAY_30);
        settings::writeFaults = [](WriteStep s) { return s == failAt ? StepFault::Fail : StepFault::None; };
        EXPECT_EQ(settings::saveSettings(f, DEFAULTS, message), SaveResult::Failed);
        settings::writeFaults = nullptr;
        EXPECT_EQ(load(), STAY_30);
    }
    // Once the file is in place, a folder that cannot be synced fails nothing.
    SettingsFile f;
    std::vector<std::string> warnings;
    load(f, warnings);
    settings::writeFaults = [](WriteStep s) {
        return s == WriteStep::SyncFolder ? StepFault::Fail : StepFault::None;
    };
    std::string message;
    EXPECT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::Written);
    EXPECT_EQ(load(), POKES_OFF);
}

TEST_F(SettingsFileTest, ABadFileThatCannotBeKeptIsNotWrittenOver) {
    const std::string bad = "# f\xFCr\npokes=off\n";
    writeBytes(file(), bad);
    // A folder of that name, not empty, which no rename replaces.
    fs::create_directories(badFile() / "inside");
    SettingsFile f;
    std::vector<std::string> warnings;
    load(f, warnings);
    std::string message;
    EXPECT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::Failed);
    EXPECT_NE(message.find(settings::BAD_FILE_NAME), std::string::npos) << message;
    EXPECT_EQ(readBytes(file()), bad);
    EXPECT_TRUE(fs::is_directory(badFile() / "inside"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A folder no file can be made in. Root (as tests may run here) is not
// stopped by permissions, so this folder is a path through a regular file,
// which stops everyone; the next test tries a folder without write
// permission where that stops the user.
TEST_F(SettingsFileTest, AFolderThatCannotBeWrittenKeepsTheSettingsInEffect) {
    writeBytes(folder / "a file", "not a folder");
    const std::string throughFile = (folder / "a file" / "").u8string();
    SettingsFile f;
    std::vector<std::string> warnings;
    EXPECT_EQ(settings::loadSettings(throughFile.c_str(), f, warnings), DEFAULTS);
    EXPECT_EQ(warnings, std::vector<std::string>{});
    std::string message;
    EXPECT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::Failed);
    EXPECT_NE(message.find(throughFile), std::string::npos) << message;
    EXPECT_NE(message.find("stay in effect"), std::string::npos) << message;
    EXPECT_EQ(readBytes(folder / "a file"), "not a folder");
    EXPECT_EQ(f.written, DEFAULTS);
}

// What a folder without write permission leaves, as exit codes, so that a
// child process can report it: 0 when the save failed and the file is as it
// was, with nothing left beside it.
int saveIntoReadOnlyFolder(const std::string& utf8Folder, const fs::path& file) {
    SettingsFile f;
    std::vector<std::string> warnings;
    std::string message;
    if (settings::loadSettings(utf8Folder.c_str(), f, warnings) != POKES_OFF)
        return 2;
    if (settings::saveSettings(f, STAY_30, message) != SaveResult::Failed)
        return 3;
    if (readBytes(file) != "pokes=off\n")
        return 4;
    return 0;
}

// Root passes over permissions: there the check runs in a child process that
// has become nobody first. Windows has no such permission on a folder.
TEST_F(SettingsFileTest, AFolderWithoutWritePermissionKeepsItsFile) {
    writeBytes(file(), "pokes=off\n");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder, readOnly);
    const bool stops = !std::ofstream(folder / "probe").is_open();
    if (stops) {
        EXPECT_EQ(saveIntoReadOnlyFolder(utf8Folder(), file()), 0);
    } else {
        fs::remove(folder / "probe");
#ifdef _WIN32
        GTEST_SKIP() << "a folder's permissions stop no one here";
#else
        ASSERT_EQ(geteuid(), 0u) << "permissions stop no one but root";
        constexpr uid_t NOBODY = 65534;
        EXPECT_EXIT(
            {
                if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
                    _exit(1);
                _exit(saveIntoReadOnlyFolder(utf8Folder(), file()));
            },
            ::testing::ExitedWithCode(0), "");
#endif
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(readBytes(file()), "pokes=off\n");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Two clients sharing the folder, writing in turn: each write is whole and the
// last one wins, also over a line only the other had read.
TEST_F(SettingsFileTest, TwoWritersInTurnTheLastWins) {
    SettingsFile a;
    SettingsFile b;
    std::vector<std::string> warnings;
    load(a, warnings);
    load(b, warnings);
    std::string message;
    const Settings sequence[] = {POKES_OFF, STAY_30, DEFAULTS,
                                 with([](Settings& s) { s.otherTabsShown = false; })};
    for (std::size_t i = 0; i < std::size(sequence); ++i) {
        SettingsFile& writer = i % 2 == 0 ? a : b;
        ASSERT_EQ(settings::saveSettings(writer, sequence[i], message), SaveResult::Written) << message;
        EXPECT_EQ(load(), sequence[i]);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

// Written at once from two threads, each reading the file after each of its
// writes, as a client starting beside another reads it: every read finds one
// whole file some write made, and the last write of one of them stays.
TEST_F(SettingsFileTest, TwoWritersAtOnceNeverTearTheFile) {
    constexpr int WRITES = 40;
    const auto settingsOf = [](int writer, int n) {
        return with([&](Settings& s) {
            s.pokes = writer == 0;
            s.stay = static_cast<MessageStay>(n % settings::MESSAGE_STAYS);
            s.privateMessages = n % 2 == 0;
        });
    };
    std::vector<std::string> whole;
    for (int writer = 0; writer < 2; ++writer) {
        for (int n = 0; n < WRITES; ++n)
            whole.push_back(settings::rewriteSettingsText("", settingsOf(writer, n)));
    }
    writeBytes(file(), whole[0]);

    SettingsFile files[2];
    std::vector<std::string> warnings;
    load(files[0], warnings);
    load(files[1], warnings);
    // What each writer could not write, and what it read that no write made.
    std::vector<std::string> failures[2];
    std::vector<std::string> torn[2];
    std::atomic<int> ready{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 2; ++writer)
        writers.emplace_back([&, writer] {
            ++ready;
            while (ready.load() < 2) {
            }
            for (int n = 0; n < WRITES; ++n) {
                std::string message;
                if (settings::saveSettings(files[writer], settingsOf(writer, n), message) !=
                    SaveResult::Written)
                    failures[writer].push_back(message);
                std::string text;
                std::string reason;
                if (platform::readFile(file().u8string(), settings::MAX_FILE_BYTES, text, reason) !=
                        platform::FileRead::Read ||
                    std::find(whole.begin(), whole.end(), text) == whole.end())
                    torn[writer].push_back(text + reason);
            }
        });
    for (std::thread& t : writers)
        t.join();
    for (int writer = 0; writer < 2; ++writer) {
        EXPECT_EQ(failures[writer], std::vector<std::string>{});
        EXPECT_EQ(torn[writer], std::vector<std::string>{});
    }
    const std::string last = readBytes(file());
    EXPECT_TRUE(last == whole[WRITES - 1] || last == whole[2 * WRITES - 1]) << last;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Where the client keeps its settings comes from its function table, which
// may name no folder a file could be in.
TEST_F(SettingsFileTest, TheConfigFolderComesFromTheClient) {
    clientstandin::reset();
    const TS3Functions table = clientstandin::functionTable();
    writeBytes(file(), "pokes=off\n");
    clientstandin::setConfigPath(utf8Folder());
    SettingsFile f;
    std::vector<std::string> warnings;
    EXPECT_EQ(settings::loadSettings(table, f, warnings), POKES_OFF);
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_EQ(f.path, file().u8string());
    const std::vector<clientstandin::Call> asked = clientstandin::calls(host::getConfigPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].args[0], host::CONFIG_PATH_BUFFER);

    // Without its separator at the end the folder is the same.
    std::string bare = utf8Folder();
    bare.pop_back();
    clientstandin::setConfigPath(bare);
    EXPECT_EQ(settings::loadSettings(table, f, warnings), POKES_OFF);
    EXPECT_EQ(f.path, file().u8string());

    const std::string tooLong(host::CONFIG_PATH_BUFFER + 10, 'd');
    const struct {
        const char* name;
        std::string path;
        bool terminated;
        bool hasMember;
    } none[] = {
        {"empty", "", true, true},
        {"unterminated", tooLong, false, true},
        {"cut to fit", tooLong, true, true},
        {"no such member", utf8Folder(), true, false},
    };
    for (const auto& n : none) {
        SCOPED_TRACE(n.name);
        clientstandin::setConfigPath(n.path, n.terminated);
        TS3Functions given = table;
        if (!n.hasMember)
            given.members[host::getConfigPath] = nullptr;
        warnings.clear();
        EXPECT_EQ(settings::loadSettings(given, f, warnings), DEFAULTS);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(f.path, "");
        // start-up's warning said it already.
        std::string message;
        EXPECT_EQ(settings::saveSettings(f, POKES_OFF, message), SaveResult::FailedAgain);
    }
    EXPECT_EQ(readBytes(file()), "pokes=off\n");
    clientstandin::reset();
}

}  // namespace
