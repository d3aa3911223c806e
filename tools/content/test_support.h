// Helpers for the content tool's tests: scratch folders, fixtures made from the built pictures,
// table cases' names, and finding a picture's rows in its source text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen_picture.h"
#include "tools/content/picture_source.h"
#include "tools/content/source_text.h"

namespace content_tool_test {

// A fresh folder for one test, removed afterwards, so tests can run in parallel.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/content_tool.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& contents) const {
        const std::string file = Path(name);
        EXPECT_TRUE(content_tool::WriteFile(file, contents)) << file;
        return file;
    }

  private:
    std::string path_;
};

inline uint8_t& Glyph(console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2];
}
inline uint8_t& Attribute(console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2 + 1];
}

// Lines as a source file holds them, each ended by a newline.
inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A table case's test name from its title: letters and digits kept, anything else '_'.
struct NameFromTitle {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (const char* p = info.param.title; *p; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    }
};

// The file line that holds a row's glyphs or colours in .pic text, found by reading the text.
inline int SourceLineOfRow(const std::string& text, int row, content_tool::CellPart part) {
    const std::vector<std::string> lines = content_tool::SplitLines(text);
    const std::string section = part == content_tool::CellPart::kGlyph ? "glyphs" : "colours";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == section) return static_cast<int>(i) + 1 + row;
    }
    return -1;
}

}  // namespace content_tool_test
