#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/system.h"

namespace testsupport {

namespace {

// Captures made inside another one, such as a test's around the fixture's.
int openCaptures = 0;

}  // namespace

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    saved_ = redirectToTemporaryFile(path_);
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
    restore(saved_);
    --openCaptures;
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text_ = all.str();
    in.close();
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
