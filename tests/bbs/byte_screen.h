// A caller's screen: bytes from a connection fed to libvterm, read back as text, so tests of a
// door or a telnet caller see what the caller's terminal shows. A code page 437 caller's bytes
// from 80h up, and those of the control range it does not act on, are its glyphs, given to
// libvterm as their UTF-8.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace bbs {

class ByteScreen {
  public:
    ByteScreen(int columns = 80, int rows = 25, bool cp437 = false);
    ~ByteScreen();
    ByteScreen(const ByteScreen&) = delete;
    ByteScreen& operator=(const ByteScreen&) = delete;

    void Feed(std::string_view bytes);
    // The row (1-based) as UTF-8 with trailing spaces removed.
    std::string RowText(int row) const;
    std::string ScreenText() const;  // every row, one per line
    bool Contains(std::string_view utf8) const;
    // Every cell as it looks: its glyph, and the colours that glyph shows (a space and a glyph in
    // its background's colour show the background only, the full block its foreground only);
    // one line a row.
    std::string CellsText() const;
    // The cursor, 1-based.
    int CursorColumn() const;
    int CursorRow() const;

  private:
    int columns_, rows_;
    bool cp437_;
    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace bbs
