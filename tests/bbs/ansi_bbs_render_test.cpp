// The PC's own dialect as a BBS terminal gets it: the real programs' streams over telnet, walked
// through every screen, rendered by libansilove (the scene's own ANSI interpreter, which acts as
// ANSI.SYS does and prints what it does not understand) equal the content tool's render of the
// cells the programs drew, pixel for pixel; and no byte of a stream lies outside the dialect.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "console/terminal/render/pc_glyphs.h"
#include "tests/bbs/telnet_caller.h"
#include "tools/content/render.h"

namespace {

using bbs::TelnetCaller;

constexpr int kDots = 9;
constexpr int kScreenBytes = 4000;

// A key as the caller's terminal sends it and as the PC's key codes give it.
struct Key {
    std::string bytes;
    std::vector<int> codes;
    const char* what;
};
const Key kDown{"\x1b[B", {0, 80}, "Down"};
const Key kUp{"\x1b[A", {0, 72}, "Up"};
const Key kEnter{"\r", {13}, "Enter"};
const Key kEsc{"\x1b", {27}, "Esc"};
const Key kPgDn{"\x1b[U", {0, 81}, "PgDn (ANSI-BBS)"};
const Key kEnd{"\x1b[K", {0, 79}, "End (ANSI-BBS)"};
const Key kHome{"\x1b[H", {0, 71}, "Home"};

// Every screen of the issue: each review and news item opened, scrolled and paged, the pages.
std::vector<Key> IssueWalk() {
    std::vector<Key> walk = {kDown, kEnter};
    for (int review = 0; review < 9; ++review) {
        for (const Key& k : {kEnter, kDown, kPgDn, kEnd, kUp, kHome, kEsc, kDown})
            walk.push_back(k);
    }
    walk.push_back(kEsc);
    walk.push_back(kDown);
    walk.push_back(kEnter);
    for (int item = 0; item < 4; ++item) {
        for (const Key& k : {kEnter, kDown, kEnd, kEsc, kDown})
            walk.push_back(k);
    }
    for (const Key& k : {kEsc, kDown, kEnter, kEsc, kDown, kEnter, kEsc})
        walk.push_back(k);
    return walk;
}

// The form: a few answers (one holding code page 437 letters), then the rest empty to its end.
std::vector<Key> FormWalk() {
    std::vector<Key> walk;
    for (const std::string& answer : {std::string("Cinder Hollow BBS"), std::string("Ma\x98tre")}) {
        for (char c : answer)
            walk.push_back({std::string(1, c), {static_cast<uint8_t>(c)}, "typed"});
        walk.push_back(kEnter);
    }
    for (int i = 2; i < 23; ++i)
        walk.push_back(kEnter);
    return walk;
}

std::string Today() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

// The cells the program drew after each number of key bytes, from the oracle that runs it
// natively (the browser tests' own).
std::vector<std::string> ReplayScreens(const char* program, const std::vector<Key>& walk,
                                       const std::string& folder, std::vector<int>& keysRead) {
    std::string codes;
    for (const Key& k : walk) {
        for (int c : k.codes)
            codes += (codes.empty() ? "" : ",") + std::to_string(c);
    }
    const std::string command = "cd " + folder + " && exec " + SCREEN_REPLAY_PATH + " " + program +
                                " " + Today() + " " + codes;
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> screens;
    if (pipe == nullptr) return screens;
    char header[10];
    std::string cells(kScreenBytes, '\0');
    while (std::fread(header, 1, sizeof header, pipe) == sizeof header &&
           std::fread(cells.data(), 1, kScreenBytes, pipe) == kScreenBytes) {
        const int read = static_cast<uint8_t>(header[0]) | static_cast<uint8_t>(header[1]) << 8;
        keysRead.push_back(read);
        screens.push_back(cells);
    }
    pclose(pipe);
    return screens;
}

// The screen after n key bytes: the last record that had read exactly n.
const std::string* ScreenAfter(const std::vector<std::string>& screens,
                               const std::vector<int>& keysRead, int n) {
    const std::string* found = nullptr;
    for (size_t i = 0; i < screens.size(); ++i) {
        if (keysRead[i] == n) found = &screens[i];
    }
    return found;
}

// The cells with the glyphs such terminals act on as their stand-ins (the one deliberate
// difference from the PC's screen), so that everything else must match pixel for pixel.
std::string AsTheDialectDrawsThem(std::string cells) {
    for (size_t i = 0; i < cells.size(); i += 2)
        cells[i] = static_cast<char>(console::render::kPcGlyphs[static_cast<uint8_t>(cells[i])]);
    return cells;
}

// libansilove leaves the cells ED 2 clears as they were, its canvas black, and its picture no
// taller than the rows written; ANSI.SYS clears every cell in the attribute in force, and EL
// clears from the cursor to the row's end (the renderer's only EL is at column 80). The stream
// the oracle draws spells both out as those cells: ED 2 as 25 rows of spaces and a move home,
// EL as one space.
std::string WithClearsSpelledOut(const std::string& stream) {
    std::string out;
    for (size_t i = 0; i < stream.size(); ++i) {
        if (stream.compare(i, 4, "\x1b[2J") == 0) {
            for (int row = 1; row <= 25; ++row)
                out += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
            out += "\x1b[H";
            i += 3;
        } else if (stream.compare(i, 3, "\x1b[K") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += stream[i];
        }
    }
    return out;
}

bool Render(bool ansi, const std::string& input, content_tool::Image& image, std::string& error) {
    std::string png;
    const bool drawn = ansi ? content_tool::RenderAnsiPng(input, kDots, png, error)
                            : content_tool::RenderBinPng(input, kDots, png, error);
    return drawn && content_tool::DecodePng(png, image, error);
}

// "" when the pictures agree, else where they first differ.
std::string Difference(const content_tool::Image& shown, const content_tool::Image& wanted) {
    if (shown.width != wanted.width || shown.height != wanted.height) {
        return "size " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
               " against " + std::to_string(wanted.width) + "x" + std::to_string(wanted.height);
    }
    for (int y = 0; y < wanted.height; ++y) {
        for (int x = 0; x < wanted.width; ++x) {
            if (!(shown.At(x, y) == wanted.At(x, y))) {
                return "cell (" + std::to_string(x / kDots + 1) + "," + std::to_string(y / 16 + 1) +
                       ")";
            }
        }
    }
    return "";
}

// What the dialect may send: code page 437 glyphs (those in the control range too, but none
// that such terminals act on), BEL, and the sequences CUP, CUU/CUD/CUF/CUB, ED 2, EL, SGR 0, 1,
// 5, 7, 30-37, 40-47, and the terminal's own line wrap switch: ANSI.SYS's CSI = 7 h/l, or
// CTerm's CSI ? 7 h/l.
std::string OutsideTheDialect(const std::string& stream, std::string_view wrapSwitch) {
    for (size_t i = 0; i < stream.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(stream[i]);
        constexpr std::string_view kActedOn("\x00\x08\x09\x0a\x0c\x0d\x1a", 7);
        if (kActedOn.find(static_cast<char>(b)) != std::string_view::npos) {
            return "control byte " + std::to_string(b) + " at " + std::to_string(i);
        }
        if (b != 0x1B) continue;  // a glyph, the control-range ones included, or BEL's beep
        if (i + 1 >= stream.size() || stream[i + 1] != '[')
            return "ESC not CSI at " + std::to_string(i);
        size_t end = i + 2;
        while (end < stream.size() &&
               ((stream[end] >= '0' && stream[end] <= '9') || stream[end] == ';' ||
                stream[end] == '=' || stream[end] == '?'))
            ++end;
        if (end >= stream.size()) return "an unended sequence";
        const std::string parameters = stream.substr(i + 2, end - i - 2);
        const char final = stream[end];
        bool fits = false;
        if (std::string("HABCD").find(final) != std::string::npos) {
            fits = parameters.find_first_of("=?") == std::string::npos;
        } else if (final == 'J') {
            fits = parameters == "2";
        } else if (final == 'K') {
            fits = parameters.empty();
        } else if (final == 'h' || final == 'l') {
            fits = parameters == wrapSwitch;
        } else if (final == 'm') {
            fits = true;
            size_t at = 0;
            while (fits && at <= parameters.size()) {
                const size_t next = parameters.find(';', at);
                const std::string p = parameters.substr(at, next - at);
                const int v = p.empty() ? 0 : std::stoi(p);
                fits = v == 0 || v == 1 || v == 5 || v == 7 || (v >= 30 && v <= 37) ||
                       (v >= 40 && v <= 47);
                if (next == std::string::npos) break;
                at = next + 1;
            }
        }
        if (!fits) return "sequence CSI " + parameters + final + " at " + std::to_string(i);
        i = end;
    }
    return "";
}

// The caller's terminal type, and the line wrap switch its dialect uses.
struct Caller {
    const char* terminalType;
    std::string_view wrapSwitch;
};
constexpr Caller kAnsiBbs{"ansi-bbs", "=7"};

// The form writes its file where it runs: the oracle and the program each run in a folder of
// their own, removed afterwards, never in the checkout or the build tree.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        char pattern[] = "/tmp/qax-ansi-bbs-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// A caller's form keeps its file in a folder of its own named for the second it was kept in,
// which the closing line names: the folder the form made in folder, "" before it has made one.
std::string CallFolderIn(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.is_directory(ignored)) return entry.path().filename().string();
    }
    return "";
}

// A row of the oracle's cells as text, and written over with text (the rest blank), in the
// attribute of its first cell.
std::string RowChars(const std::string& cells, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
        text += cells[static_cast<size_t>(row * 80 + column) * 2];
    return text;
}
void PutRow(std::string& cells, int row, const std::string& text) {
    const size_t start = static_cast<size_t>(row) * 160;
    for (size_t column = 0; column < 80; ++column) {
        cells[start + 2 * column] = column < text.size() ? text[column] : ' ';
        cells[start + 2 * column + 1] = cells[start + 1];
    }
}

// The oracle's cells (a local run, told in the 1991 words to send its file) as a caller sees
// them, told that its file was kept on this board in the folder the program made. The caller's
// words are written out here again, apart from the program's, as what it must show.
std::string WithCallFolder(std::string cells, const std::string& folder) {
    const std::string lead = "Send your application (",
                      end = "SITE.QAX) to QAX WHQ at Cinder Hollow.";
    const std::string sendOn = " or to any board that you receive this application.";
    for (int row = 0; row + 2 < 25 && !folder.empty(); ++row) {
        std::string line = RowChars(cells, row);
        line.erase(line.find_last_not_of(' ') + 1);
        std::string next = RowChars(cells, row + 1);
        next.erase(next.find_last_not_of(' ') + 1);
        if (!line.starts_with(lead) || !line.ends_with(end) || !next.ends_with(sendOn)) continue;
        const std::string prefix = line.substr(lead.size(), line.size() - lead.size() - end.size());
        const std::string phone = next.substr(0, next.size() - sendOn.size());
        PutRow(cells, row,
               "Your application (" + folder + "/" + prefix + "site.qax) was kept on this board.");
        PutRow(cells, row + 1, phone + " is QAX WHQ at Cinder Hollow; the SysOp sends it on.");
        PutRow(cells, row + 2, "Upload your latest creations in ZIPed form.");
    }
    return cells;
}

// Runs program --telnet over a socket pair as that caller, walks, and checks each screen.
void CheckWalk(const char* path, const char* name, const std::vector<Key>& walk,
               const Caller& who) {
    const TemporaryFolder oracleFolder, programFolder;
    ASSERT_FALSE(oracleFolder.path.empty() || programFolder.path.empty());
    std::vector<int> keysRead;
    const std::vector<std::string> screens = ReplayScreens(name, walk, oracleFolder.path, keysRead);
    ASSERT_FALSE(screens.empty()) << "the screen oracle gave nothing";
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        dup2(pair[1], STDOUT_FILENO);
        if (chdir(programFolder.path.c_str()) != 0) _exit(126);
        execl(path, path, "--telnet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    TelnetCaller caller(pair[0], who.terminalType);
    int sent = 0;
    for (size_t step = 0; step <= walk.size(); ++step) {
        const std::string what = step == 0 ? "start-up"
                                           : std::string("after ") + walk[step - 1].what +
                                                 " (key " + std::to_string(step) + ")";
        SCOPED_TRACE(what);
        if (step > 0) {
            caller.Type(walk[step - 1].bytes);
            sent += static_cast<int>(walk[step - 1].codes.size());
        }
        const std::string* cells = ScreenAfter(screens, keysRead, sent);
        ASSERT_NE(cells, nullptr);
        content_tool::Image wanted;
        std::string error;
        std::string folder = CallFolderIn(programFolder.path);
        ASSERT_TRUE(
            Render(false, AsTheDialectDrawsThem(WithCallFolder(*cells, folder)), wanted, error))
            << error;
        // A key that changes nothing brings no frame: the screen is read until it matches, or
        // until a generous while has passed.
        std::string difference = "nothing received";
        for (int tries = 0; tries < 100 && !difference.empty(); ++tries) {
            caller.ReadQuiet(tries == 0 ? 40 : 100);
            if (folder.empty() && !(folder = CallFolderIn(programFolder.path)).empty()) {
                ASSERT_TRUE(Render(false, AsTheDialectDrawsThem(WithCallFolder(*cells, folder)),
                                   wanted, error))
                    << error;
            }
            content_tool::Image shown;
            if (caller.Data().empty()) continue;
            ASSERT_TRUE(Render(true, WithClearsSpelledOut(caller.Data()), shown, error)) << error;
            difference = Difference(shown, wanted);
        }
        if (!difference.empty() && std::getenv("QAX_DUMP")) {
            FILE* f = std::fopen("/tmp/dump.ans", "wb");
            std::fwrite(caller.Data().data(), 1, caller.Data().size(), f);
            std::fclose(f);
            f = std::fopen("/tmp/dump.bin", "wb");
            std::fwrite(cells->data(), 1, cells->size(), f);
            std::fclose(f);
        }
        ASSERT_EQ(difference, "");
    }
    EXPECT_EQ(OutsideTheDialect(caller.Data(), who.wrapSwitch), "");
    caller.HangUp();
    int status = 0;
    waitpid(pid, &status, 0);
}

// program --telnet over a socket pair, run in folder; returns the caller's end of the pair, and
// the program's process in pid.
int StartCaller(const char* path, const std::string& folder, pid_t& pid) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    pid = fork();
    if (pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        dup2(pair[1], STDOUT_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(path, path, "--telnet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    return pair[0];
}

// A CTerm caller's stream may add the extras cterm.txt lists that the renderer uses: CTerm's own
// line wrap switch, DECSTBM (CSI t;b r, CSI r) and DL/IL; with those taken out, what is left is
// the ANSI-BBS dialect.
std::string WithoutCtermExtras(const std::string& stream) {
    std::string rest;
    for (size_t i = 0; i < stream.size(); ++i) {
        if (stream.compare(i, 2, "\x1b[") == 0) {
            size_t end = i + 2;
            while (end < stream.size() && ((stream[end] >= '0' && stream[end] <= '9') ||
                                           stream[end] == ';' || stream[end] == '?'))
                ++end;
            const std::string parameters = stream.substr(i + 2, end - i - 2);
            const char final = end < stream.size() ? stream[end] : '\0';
            const bool digits = parameters.find('?') == std::string::npos;
            // and the way out's CSI s / CSI u around the region's reset
            const bool extra = (parameters == "?7" && (final == 'h' || final == 'l')) ||
                               (digits && (final == 'r' || final == 'M' || final == 'L')) ||
                               (parameters.empty() && (final == 's' || final == 'u'));
            if (extra) {
                i = end;
                continue;
            }
        }
        rest += stream[i];
    }
    return rest;
}

// The first row where two screens' cells differ, as text with both rows; "" when none does.
std::string FirstDifferentRow(const bbs::ByteScreen& a, const bbs::ByteScreen& b) {
    const std::string cellsA = a.CellsText(), cellsB = b.CellsText();
    size_t startA = 0, startB = 0;
    for (int row = 1; row <= 25; ++row) {
        const size_t endA = cellsA.find('\n', startA), endB = cellsB.find('\n', startB);
        if (cellsA.compare(startA, endA - startA, cellsB, startB, endB - startB) != 0) {
            return "row " + std::to_string(row) + ":\n" + a.RowText(row) + "\n" + b.RowText(row);
        }
        startA = endA + 1;
        startB = endB + 1;
    }
    return "";
}

// The differences of two callers' screens but where each closing line names its own folder (the
// second each kept its file in): a's stream is read with b's folder's name in place of its own.
std::string FirstDifferentRowButTheFolders(const TelnetCaller& a, const std::string& aFolder,
                                           const TelnetCaller& b, const std::string& bFolder) {
    if (aFolder.empty() || bFolder.empty() || aFolder == bFolder)
        return FirstDifferentRow(a.Screen(), b.Screen());
    std::string stream = a.Data();
    for (size_t at = stream.find(aFolder); at != std::string::npos;
         at = stream.find(aFolder, at + bFolder.size()))
        stream.replace(at, aFolder.size(), bFolder);
    bbs::ByteScreen renamed(80, 25, true);
    renamed.Feed(stream);
    return FirstDifferentRow(renamed, b.Screen());
}

// The CTerm column, whose scrolls libansilove (ANSI.SYS's set) cannot draw: a SyncTERM caller's
// screen, read by libvterm, equals after every key that of an ANSI-BBS caller, whose stream the
// walks above prove pixel for pixel; and the CTerm stream did scroll by its extras.
void CheckCtermWalk(const char* path, const std::vector<Key>& walk, bool scrolls) {
    const TemporaryFolder ctermFolder, ansiFolder;
    ASSERT_FALSE(ctermFolder.path.empty() || ansiFolder.path.empty());
    pid_t ctermPid = -1, ansiPid = -1;
    TelnetCaller cterm(StartCaller(path, ctermFolder.path, ctermPid), "syncterm", 80, 25, true);
    TelnetCaller ansi(StartCaller(path, ansiFolder.path, ansiPid), "ansi-bbs", 80, 25, true);
    for (size_t step = 0; step <= walk.size(); ++step) {
        SCOPED_TRACE(step == 0 ? std::string("start-up")
                               : std::string("after ") + walk[step - 1].what + " (key " +
                                     std::to_string(step) + ")");
        if (step > 0) {
            cterm.Type(walk[step - 1].bytes);
            ansi.Type(walk[step - 1].bytes);
        }
        std::string difference = "nothing received";
        for (int tries = 0; tries < 100 && !difference.empty(); ++tries) {
            cterm.ReadQuiet(tries == 0 ? 40 : 100);
            ansi.ReadQuiet(40);
            if (ansi.Data().empty()) continue;
            difference = FirstDifferentRowButTheFolders(cterm, CallFolderIn(ctermFolder.path), ansi,
                                                        CallFolderIn(ansiFolder.path));
        }
        ASSERT_EQ(difference, "");
    }
    EXPECT_EQ(OutsideTheDialect(WithoutCtermExtras(cterm.Data()), "?7"), "");
    if (scrolls) {
        EXPECT_NE(cterm.Data().find("\x1b[M"), std::string::npos) << "no scroll by DL";
    }
    cterm.HangUp();
    ansi.HangUp();
    waitpid(ctermPid, nullptr, 0);
    waitpid(ansiPid, nullptr, 0);
}

TEST(AnsiBbsRender, EveryScreenOfTheIssue) {
    CheckCtermWalk(ISSUEVIEW_PATH, IssueWalk(), true);
}

TEST(AnsiBbsRender, TheFormToItsEnd) {
    CheckCtermWalk(SITEAPP_PATH, FormWalk(), false);
}

TEST(AnsiBbsRender, EveryScreenOfTheIssueOnAnsiBbs) {
    CheckWalk(ISSUEVIEW_PATH, "issueview", IssueWalk(), kAnsiBbs);
}

TEST(AnsiBbsRender, TheFormToItsEndOnAnsiBbs) {
    CheckWalk(SITEAPP_PATH, "siteapp", FormWalk(), kAnsiBbs);
}

}  // namespace
