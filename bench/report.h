// The figures of a run as a file, one row per line, and two such files (the
// native and the Windows run) side by side.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Reported {
    std::string figure;
    std::string row;
    double value;
    std::string unit;
};

bool writeReport(const std::string& path, const std::vector<Reported>& rows);
// The exit status: 2 when either file cannot be read.
int compareReports(const std::string& nativePath, const std::string& windowsPath);

}  // namespace bench
