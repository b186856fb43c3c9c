// The DLL's version resource read back as Windows shows it in the file's
// properties, through the system's own version API, and compared with what
// the loaded plugin reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/plugin_module.h"

namespace {

// Asks for the size first, since the buffer must hold the whole resource. A size of zero or a
// failed read both come back as an empty vector, which SetUp turns into a test failure.
std::vector<char> versionInfo() {
    const std::string path = clientstandin::pluginModulePath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, info.data()))
        info.clear();
    return info;
}

// Turns each char into one wchar_t without decoding, so the result is right for ASCII text only.
std::wstring widened(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A string of the first language the resource lists, as Explorer picks it;
// "<missing>" when there is none.
std::wstring stringValue(std::vector<char>& info, const std::wstring& key) {
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    // The query returns a pointer into info rather than a copy. The length check makes sure at
    // least one language and code page pair is there before it is read.
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof(Translation))
        return L"<missing>";
    wchar_t block[64];
    // The block name is both numbers as four hex digits each, padded with zeros: language 0x0409
    // with code page 1200 (0x04b0) gives \StringFileInfo\040904b0\, and the key is appended to
    // that.
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(info.data(), (block + key).c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0)
        return L"<missing>";
    return value;
}

// "1" is 1,0,0,0 and "1.2" 1,2,0,0: the parts the version leaves out are 0.
std::vector<unsigned> fourNumbers(const std::string& version) {
    std::vector<unsigned> numbers;
    std::size_t start = 0;
    while (start <= version.size() && numbers.size() < 4) {
        const std::size_t dot = version.find('.', start);
        // For "1.2" the first pass takes "1" and moves start to 2. The second finds no dot, and
        // substr cuts the oversized count at the end of the text, leaving "2". A part that doesn't
        // start with a number makes stoul throw.
        numbers.push_back(static_cast<unsigned>(std::stoul(version.substr(start, dot - start))));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    numbers.resize(4, 0);
    return numbers;
}

class VersionResource : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed assertion here ends SetUp and keeps the test body from running, so the tests
        // can rely on a loaded plugin and a non-empty info.
        ASSERT_EQ(plugin.error, "");
        info = versionInfo();
        ASSERT_FALSE(info.empty()) << "no version resource in " << clientstandin::pluginModulePath();
    }
    const clientstandin::PluginModule& plugin = clientstandin::pluginModule();
    std::vector<char> info;
};

TEST_F(VersionResource, NumbersAreThePluginsVersion) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Asserted rather than expected, because the lines below read through fixed.
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    const std::vector<unsigned> n = fourNumbers(plugin.version());
    // Each DWORD packs two parts, high word first: version 1.2 is 0x00010002 in MS and 0 in LS,
    // which unpacks to 1,2,0,0.
    const std::vector<unsigned> file = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                        HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    const std::vector<unsigned> product = {
        HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
        HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
    EXPECT_EQ(file, n);
    EXPECT_EQ(product, n);
}

TEST_F(VersionResource, StringsNameThePluginItsVersionAndItsFile) {
    const struct {
        const wchar_t* key;
        std::wstring expected;
    } cases[] = {
        {L"FileDescription", widened(plugin.name())}, {L"ProductName", widened(plugin.name())},
        {L"FileVersion", widened(plugin.version())},  {L"ProductVersion", widened(plugin.version())},
        {L"OriginalFilename", L"korvanedll.dll"},
    };
    for (const auto& c : cases) {
        // Names the key in a failure message, as the cases share one expectation.
        SCOPED_TRACE(std::string(c.key, c.key + wcslen(c.key)));
        EXPECT_EQ(stringValue(info, c.key), c.expected);
    }
}

}  // namespace
