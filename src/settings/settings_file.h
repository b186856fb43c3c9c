// The settings file in the client's config folder: read once at start-up,
// written whole after each change. Nothing the user put in it is lost: lines
// the plugin does not own survive every rewrite, a file it cannot read is kept
// beside the new one, and a write either replaces the file in one step or
// leaves it as it was, whenever the process is stopped.
//
// A write makes a temporary file of a unique name in the same folder
// (exclusively), writes and flushes it to the disk, closes it and then puts it
// in the file's place in one step. A temporary file a stopped write left
// behind is removed at the next start. When two clients share the folder, the
// last write wins, whole.
//
// Neither call touches the model; the caller keeps them off its lock and off
// the client's threads but for the start-up read. A SettingsFile belongs to
// one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/host_functions.h"
#include "settings/settings.h"

namespace settings {

constexpr char FILE_NAME[] = "korvane_display.ini";
// Where a file that is too large or not UTF-8 is kept, replacing an older one.
constexpr char BAD_FILE_NAME[] = "korvane_display.ini.bad";
// The names of the temporary files: FILE_NAME, a dot, a unique part, this.
constexpr char TEMPORARY_SUFFIX[] = ".tmp";
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

struct SettingsFile {
    // Both empty when the client gave no config folder: nothing is written.
    std::string folder;
    std::string path;
    // What the file holds as far as the plugin knows, as read at start-up or
    // last written: settings that differ still need a write.
    Settings written;
    // Why the last write failed; empty after one that worked.
    std::string failure;
};

// The settings of the file in the client's config folder (function-table
// member getConfigPath), the defaults when there is none. `file` is set up
// for saveSettings. Every problem adds one line for the client's log to
// `warnings`: no usable config folder, a file that cannot be read, is too
// large or not UTF-8 (the defaults then), a line that cannot be read, a value
// a key does not take, a key set twice. A missing file is no problem.
Settings loadSettings(const TS3Functions& host, SettingsFile& file, std::vector<std::string>& warnings);
// The same for a folder given as UTF-8 (null or empty: none).
Settings loadSettings(const char* configFolder, SettingsFile& file, std::vector<std::string>& warnings);

enum class SaveResult {
    Written,
    // Nothing was written and the old file is as it was; `message` says why,
    // for the user.
    Failed,
    // As Failed, after the previous save failed too (or, without a config
    // folder, after start-up's warning): the user has been told already.
    FailedAgain,
};

// Writes the settings into the file whole. The file is read again first, so a
// line the user added since start-up stays too; a file that is now too large
// or not UTF-8 is renamed to BAD_FILE_NAME just before the new one takes its
// place, and when that rename fails nothing is written over it. A rewrite
// that would grow past MAX_FILE_BYTES, which the next start would not read,
// is not made.
SaveResult saveSettings(SettingsFile& file, const Settings& settings, std::string& message);

// --- For tests: stopping a write between its steps ---

enum class WriteStep { Create, Write, Flush, Close, MoveAside, Replace, SyncFolder };
enum class StepFault {
    None,
    // The step fails as the system would fail it, and the write cleans up.
    Fail,
    // The process ends before the step: the write stops on the spot,
    // leaving its files as they are (its open file closed, as the system
    // closes a dead process's files).
    Interrupt,
};
// Asked before each step of every write; null (as always outside tests): none.
using WriteFaults = StepFault (*)(WriteStep step);
extern WriteFaults writeFaults;

}  // namespace settings
