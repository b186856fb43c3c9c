// What tests need from the operating system: the setting that names the display
// library, the process's standard output, its threads and its memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace testsupport {

// The registry value on Windows, KORVANE_LCD_LIBRARY elsewhere.
void setLcdLibrarySetting(const std::string& utf8Path);
// A value of exactly this many bytes, with or without the terminating zero
// counted in them, for the setting's size limit.
void setLcdLibrarySettingOfSize(std::size_t bytes, bool terminated);
void clearLcdLibrarySetting();

std::size_t threadCount();

// Runs `work` on `count` threads made by the system itself (CreateThread,
// pthread_create), as a client makes its own: the C++ runtime has no record
// of them. One works at a time, in order, and then waits for the last to be
// done, so all are alive at once: what a thread leaves behind in a pool for
// the next one to reuse shows as many times as there are threads. Answers
// how many threads could be made.
std::size_t runOnSystemThreads(std::size_t count, const std::function<void()>& work);
// The memory of the process that sits in RAM, in bytes.
std::size_t residentBytes();

// The bytes the C allocator holds for the process's live allocations, as it
// counts them (under a sanitizer, the sanitizer's figure). An allocator may
// keep a few freed blocks of its own for reuse, so only a growth over many
// rounds tells a leak.
std::size_t heapBytesInUse();

// Everything written to the process's standard output, by any module, between
// construction and text(). A capture made inside another one passes what it
// caught on to the outer one when it ends.
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    // Ends the capture (once) and returns what was written.
    std::string text();

  private:
    // Per system: point standard output at a new temporary file (returning
    // what it pointed at before), and point it back.
    static int redirectToTemporaryFile(std::string& path);
    static void restore(int saved);

    int saved_ = -1;
    std::string path_;
    std::string text_;
    bool done_ = false;
};

}  // namespace testsupport
