// For the tests: the issue's real content sources, loaded once as content_tool loads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/content/sources.h"
#include "tools/static_edition/edition.h"

namespace static_edition_test {

// Loads the source files below CONTENT_SOURCE_DIR and collects the issue from them, each on first
// use and then kept for the rest of the test program. Asking for the issue loads the sources
// first. A failure is reported in the test that happens to ask first; later callers get the same
// kept result without a new report.
inline const content_tool::LoadedSources& RealSources() {
    static const content_tool::LoadedSources loaded = [] {
        std::vector<std::string> files;
        for (const char* folder : {"/content/pictures", "/content/articles"}) {
            for (const auto& file :
                 std::filesystem::directory_iterator(std::string(CONTENT_SOURCE_DIR) + folder)) {
                files.push_back(file.path().string());
            }
        }
        content_tool::Problems problems;
        content_tool::LoadedSources sources = content_tool::LoadSources(files, problems);
        // EXPECT, not ASSERT: ASSERT returns without a value, which a lambda that returns sources
        // cannot do.
        EXPECT_TRUE(problems.empty());
        return sources;
    }();
    return loaded;
}

inline const static_edition::IssueSources& RealIssue() {
    static const static_edition::IssueSources issue = [] {
        static_edition::IssueSources sources;
        std::string error;
        EXPECT_TRUE(static_edition::CollectIssueSources(RealSources(), sources, error)) << error;
        return sources;
    }();
    return issue;
}

}  // namespace static_edition_test
