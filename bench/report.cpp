/*
 * Writes a run's figures as tab-separated text, reads such files back, and prints two of them as
 * one table. The comparison reads both files whole, joins their rows by figure and row name, then
 * prints them in the order in which each pair was first met.
 */
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace bench {

namespace {

bool readReport(const std::string& path, std::vector<Reported>& rows) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Reported r;
        std::string value;
        // A line with fewer than three fields is skipped. The unit is read outside the condition,
        // so a row with an empty unit is still kept.
        if (std::getline(fields, r.figure, '\t') && std::getline(fields, r.row, '\t') &&
            std::getline(fields, value, '\t')) {
            std::getline(fields, r.unit);
            r.value = std::strtod(value.c_str(), nullptr);
            rows.push_back(r);
        }
    }
    return true;
}

}  // namespace

// Tab-separated: figure, row, value, unit.
bool writeReport(const std::string& path, const std::vector<Reported>& rows) {
    std::ofstream out(path);
    for (const Reported& r : rows)
        out << r.figure << '\t' << r.row << '\t' << r.value << '\t' << r.unit << '\n';
    return static_cast<bool>(out);
}

// In the native run's order; a row one of them did not measure shows "-".
int compareReports(const std::string& nativePath, const std::string& windowsPath) {
    std::vector<Reported> native;
    std::vector<Reported> windows;
    if (!readReport(nativePath, native) || !readReport(windowsPath, windows)) {
        std::fprintf(stderr, "korvane_bench: cannot read %s or %s\n", nativePath.c_str(),
                     windowsPath.c_str());
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> order;
    // The pointers lead into the two vectors above, which must not grow or be reordered once this
    // map is being filled.
    std::map<std::pair<std::string, std::string>, std::pair<const Reported*, const Reported*>> rows;
    for (const auto* side : {&native, &windows}) {
        for (const Reported& r : *side) {
            const auto key = std::make_pair(r.figure, r.row);
            // A new entry starts with two null pointers, and a side that lacks the row stays null.
            // If a file repeats a row, the last value counts, at the place of the first.
            auto [found, added] = rows.try_emplace(key);
            if (added)
                order.push_back(key);
            (side == &native ? found->second.first : found->second.second) = &r;
        }
    }
    std::printf(
        "Native and Windows (under Wine) side by side; Wine is not Windows, so the\n"
        "Windows column is indicative.\n");
    std::string figureShown;
    for (const auto& key : order) {
        const auto& [n, w] = rows[key];
        if (key.first != figureShown) {
            figureShown = key.first;
            std::printf("\n%s\n   %-26s %12s %12s\n", figureShown.c_str(), "", "native", "windows");
        }
        // Each key came from at least one file, so w is set whenever n is null.
        const std::string unit = n ? n->unit : w->unit;
        // Both forms are padded to 12 characters to line up with the headings: 2.5 becomes "2.500"
        // after seven spaces.
        const auto cell = [](const Reported* r) {
            char text[32];
            if (r)
                std::snprintf(text, sizeof text, "%12.3f", r->value);
            else
                std::snprintf(text, sizeof text, "%12s", "-");
            return std::string(text);
        };
        std::printf("   %-26s %s %s  %s\n", key.second.c_str(), cell(n).c_str(), cell(w).c_str(),
                    unit.c_str());
    }
    return 0;
}

}  // namespace bench
