#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/system.h"

namespace testsupport {

namespace {

// Captures made inside another one, such as a test's around the fixture's.
int openCaptures = 0;

}  // namespace

void setLcdLibrarySetting(const std::string& utf8Path) {
    setenv("KORVANE_LCD_LIBRARY", utf8Path.c_str(), 1);
}

// An environment value always ends in a zero, so the unterminated case is a
// value one byte longer than the limit allows.
void setLcdLibrarySettingOfSize(std::size_t bytes, bool terminated) {
    std::string value(terminated ? bytes - 1 : bytes, 'a');
    setenv("KORVANE_LCD_LIBRARY", value.c_str(), 1);
}

void clearLcdLibrarySetting() {
    unsetenv("KORVANE_LCD_LIBRARY");
}

std::size_t threadCount() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(dir);
    }
    return count;
}

StdoutCapture::StdoutCapture() {
    char name[] = "/tmp/korvane-stdout-XXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(fd, 1);
    close(fd);
    ++openCaptures;
}

StdoutCapture::~StdoutCapture() {
    text();
}

std::string StdoutCapture::text() {
    if (done_)
        return text_;
    done_ = true;
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    --openCaptures;
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text_ = all.str();
    std::remove(path_.c_str());
    // Handed on to the capture outside, so that it still sees the whole output
    // in the order it was written.
    if (openCaptures > 0) {
        std::fwrite(text_.data(), 1, text_.size(), stdout);
        std::fflush(stdout);
    }
    return text_;
}

}  // namespace testsupport
