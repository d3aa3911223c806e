// content_tool: checks the issue's content sources, builds them into C++ constant data, and
// turns pictures into images and ANSI-art files and back.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content/exports.h"
#include "tools/content/generate.h"
#include "tools/content/render.h"
#include "tools/content/sources.h"
#include "tools/static_edition/edition.h"
#include "tools/static_edition/glyph_outline.h"

namespace {

// The command line's first word picks a handler, which gets the whole argument vector, so args[0]
// is still the command there. Each handler returns the exit status, 0 or 1. Sources are read by
// LoadSources, the result is built as a string in memory, and WriteOutput puts it on disk only
// once all the work before it has succeeded. The commands check, generate and static fail on any
// problem in the sources, while png, ans and bin print the problems and go on as long as the
// picture is complete.
constexpr const char* kUsage =
    "usage:\n"
    "  content_tool check FILE...                   check .pic and .txt sources\n"
    "  content_tool generate issue OUT.cpp FILE...  the issue's pictures and articles as C++\n"
    "  content_tool generate form OUT.cpp FORM.pic  siteapp's form picture as C++\n"
    "  content_tool png [--dots 8|9] IN OUT.png     IN (.pic or .bin) drawn by libansilove\n"
    "  content_tool ans FILE.pic OUT.ans            ANSI art with a SAUCE record\n"
    "  content_tool bin FILE.pic OUT.bin            the raw 4000 bytes with a SAUCE record\n"
    "  content_tool import-bin IN.bin OUT.pic NAME  a .bin back into a .pic source\n"
    "  content_tool glyphs OUT.cpp                  libansilove's VGA glyphs as C++\n"
    "  content_tool static DIR URL FILE...          the issue as plain web pages in DIR\n"
    "  content_tool outlines OUT.txt                the VGA glyphs' outlines for a web font\n";

// Doubles as the exit status of check: 0 for an empty list, otherwise 1. Callers that only want
// the printing drop the result.
int Report(const content_tool::Problems& problems) {
    for (const content_tool::Problem& problem : problems) {
        std::fprintf(stderr, "%s\n", content_tool::FormatProblem(problem).c_str());
    }
    return problems.empty() ? 0 : 1;
}

// Returns 1 whatever the message, so a handler can end with "return Fail(...)". LoadCells returns
// bool and so calls it for the message alone.
int Fail(const std::string& message) {
    std::fprintf(stderr, "content_tool: %s\n", message.c_str());
    return 1;
}

// Writes through a temporary name so that a failed run never leaves half a file behind.
int WriteOutput(const std::string& path, const std::string& contents) {
    // The temporary lies beside the target because a rename cannot cross file systems.
    const std::string temporary = path + ".part";
    // The rename is tried only after a complete write, so until then an older file at path stays
    // as it was.
    if (!content_tool::WriteFile(temporary, contents) ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Runs after either failure. The result is ignored, since a failed write may have left
        // nothing to remove.
        std::remove(temporary.c_str());
        return Fail("cannot write " + path);
    }
    return 0;
}

// Loads one picture for an export; false after reporting its problems.
bool LoadOnePicture(const std::string& file, content_tool::PictureSource& picture) {
    content_tool::Problems problems;
    content_tool::LoadedSources loaded = content_tool::LoadSources({file}, problems);
    // A file can load without a complaint and still hold no picture. The list is then empty, so a
    // problem is added here to keep the caller from failing silently.
    if (loaded.pictures.size() != 1 || !loaded.pictures[0].complete) {
        if (problems.empty()) problems.push_back({file, 0, 0, "not a .pic source"});
        Report(problems);
        return false;
    }
    // Content rules do not stop an export: an artist renders a picture to see what is wrong.
    Report(problems);
    // The loaded sources are local and end here, so the picture is moved out. On failure the
    // caller's picture is left untouched.
    picture = std::move(loaded.pictures[0]);
    return true;
}

int Generate(const std::vector<std::string>& args) {
    // The least is four words: generate, the kind, the output and one source. The size is tested
    // first, so args[1] is read only when it exists.
    if (args.size() < 4 || (args[1] != "issue" && args[1] != "form")) {
        return Fail(std::string("bad arguments\n") + kUsage);
    }
    const std::vector<std::string> files(args.begin() + 3, args.end());
    content_tool::Problems problems;
    const content_tool::LoadedSources loaded = content_tool::LoadSources(files, problems);
    // The generators add to this same list, so stopping here means that whatever it holds later
    // came from them.
    if (!problems.empty()) {
        Report(problems);
        return Fail("refused: the sources above break the content rules");
    }
    std::string out;
    // Only "issue" and "form" get past the first check, so anything else here is the form.
    const bool ok = args[1] == "issue" ? content_tool::GenerateIssueSource(loaded, out, problems)
                                       : content_tool::GenerateFormSource(loaded, out, problems);
    if (!ok) {
        Report(problems);
        return Fail("refused: nothing written");
    }
    return WriteOutput(args[2], out);
}

std::string PictureBytes(const content_tool::PictureSource& picture) {
    // Pointer and length copy exactly the screen's bytes; a zero byte among the cells does not end
    // the string.
    return {reinterpret_cast<const char*>(picture.picture.bytes), console::kScreenBytes};
}

// The cells to render: a .pic source's, or a .bin's 4000 bytes.
bool LoadCells(const std::string& file, std::string& cells) {
    // The comparison is case-sensitive: any name not ending in ".bin" is loaded as a .pic source.
    if (file.ends_with(".bin")) {
        std::string data;
        if (!content_tool::ReadFile(file, data)) {
            Fail("cannot read " + file);
            return false;
        }
        // WithoutSauce gives a view into data. Assigning it to a string copies the bytes, so cells
        // outlives data.
        cells = content_tool::WithoutSauce(data);
        // Measured after the record is cut off, so 80 x 25 x 2 = 4000 bytes pass with or without
        // one.
        if (cells.size() != console::kScreenBytes) {
            Fail(file + ": a .bin picture is 4000 bytes (80x25 cells of character and attribute)");
            return false;
        }
        return true;
    }
    content_tool::PictureSource picture;
    if (!LoadOnePicture(file, picture)) return false;
    cells = PictureBytes(picture);
    return true;
}

int Png(const std::vector<std::string>& args) {
    std::vector<std::string> rest(args.begin() + 1, args.end());
    int dots = 9;
    // The option counts only in front. "IN OUT.png --dots 8" keeps four words and fails the count
    // below.
    if (rest.size() >= 2 && rest[0] == "--dots") {
        // Any other text, even "08", becomes 0 and so ends in the refusal on the next line.
        dots = rest[1] == "8" ? 8 : rest[1] == "9" ? 9 : 0;
        if (!content_tool::IsCellWidth(dots)) return Fail("--dots is 8 or 9");
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    if (rest.size() != 2) return Fail(std::string("bad arguments\n") + kUsage);
    std::string cells;
    if (!LoadCells(rest[0], cells)) return 1;
    std::string png;
    std::string error;
    if (!content_tool::RenderBinPng(cells, dots, png, error)) return Fail(error);
    return WriteOutput(rest[1], png);
}

// Serves both ans and bin; main sends no other command here, so whatever is not "ans" is written
// as a .bin.
int Export(const std::vector<std::string>& args) {
    if (args.size() != 3) return Fail(std::string("bad arguments\n") + kUsage);
    content_tool::PictureSource picture;
    if (!LoadOnePicture(args[1], picture)) return 1;
    const std::string title = content_tool::SauceTitle(picture.name);
    const std::string out = args[0] == "ans" ? content_tool::FormatAnsi(picture.picture, title)
                                             : content_tool::FormatBin(picture.picture, title);
    return WriteOutput(args[2], out);
}

int Glyphs(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail(std::string("bad arguments\n") + kUsage);
    // Uninitialised until ReadVgaGlyphs succeeds, so a failure must return before the array is
    // used.
    uint8_t glyphs[256][16];
    std::string error;
    if (!content_tool::ReadVgaGlyphs(glyphs, error)) return Fail(error);
    return WriteOutput(args[1], content_tool::GenerateGlyphSource(glyphs));
}

// The plain edition: every page, the sitemap and the pictures, written into a folder.
int StaticEdition(const std::vector<std::string>& args) {
    if (args.size() < 4) return Fail(std::string("bad arguments\n") + kUsage);
    std::string url = args[2];
    // A base address given with or without its last slash builds the same pages.
    if (!url.ends_with('/')) url += '/';
    content_tool::Problems problems;
    const content_tool::LoadedSources loaded =
        content_tool::LoadSources({args.begin() + 3, args.end()}, problems);
    if (!problems.empty()) {
        Report(problems);
        return Fail("refused: the sources above break the content rules");
    }
    static_edition::IssueSources sources;
    std::vector<static_edition::EditionFile> files;
    std::string error;
    // BuildEdition needs the collected sources, so it runs only if collecting succeeded. Whichever
    // step fails, its message is in error.
    if (!static_edition::CollectIssueSources(loaded, sources, error) ||
        !static_edition::BuildEdition(sources, url, files, error)) {
        return Fail(error);
    }
    std::error_code made;
    // This overload reports through made instead of throwing. A folder that could not be made
    // shows up as a failed write below.
    std::filesystem::create_directories(args[1], made);
    for (const static_edition::EditionFile& file : files) {
        // Each file is replaced whole, but the set is not: a failure stops the loop and the files
        // already written stay.
        if (WriteOutput(args[1] + "/" + file.name, file.contents) != 0) return 1;
    }
    return 0;
}

int Outlines(const std::vector<std::string>& args) {
    if (args.size() != 2) return Fail(std::string("bad arguments\n") + kUsage);
    uint8_t glyphs[256][16];
    std::string error;
    if (!content_tool::ReadVgaGlyphs(glyphs, error)) return Fail(error);
    return WriteOutput(args[1], static_edition::FontOutlines(glyphs));
}

int ImportBin(const std::vector<std::string>& args) {
    if (args.size() != 4) return Fail(std::string("bad arguments\n") + kUsage);
    std::string data;
    if (!content_tool::ReadFile(args[1], data)) return Fail("cannot read " + args[1]);
    std::string out;
    std::string error;
    // ImportBin sees only bytes, so the file name is put in front of its message here.
    if (!content_tool::ImportBin(data, args[3], out, error)) return Fail(args[1] + ": " + error);
    return WriteOutput(args[2], out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Fail(std::string("no command\n") + kUsage);
    const std::string& command = args[0];
    if (command == "check") {
        if (args.size() < 2) return Fail(std::string("no files to check\n") + kUsage);
        content_tool::Problems problems;
        // The loaded sources are dropped, as only the problems matter to check.
        content_tool::LoadSources({args.begin() + 1, args.end()}, problems);
        return Report(problems);
    }
    if (command == "generate") return Generate(args);
    if (command == "png") return Png(args);
    if (command == "ans" || command == "bin") return Export(args);
    if (command == "glyphs") return Glyphs(args);
    if (command == "import-bin") return ImportBin(args);
    if (command == "static") return StaticEdition(args);
    if (command == "outlines") return Outlines(args);
    if (command == "--help" || command == "help") {
        // Help that was asked for goes to stdout with status 0; wrong usage prints the same text
        // to stderr with status 1.
        std::fputs(kUsage, stdout);
        return 0;
    }
    return Fail("unknown command '" + command + "'\n" + kUsage);
}
