// A real xterm under Xvfb, for the tests that hold the renderer against a terminal people use:
// the program runs in it through xterm_relay, keys are typed on its terminal, and its screen is
// read back through its own print-screen (MC), which writes every cell with its glyph and its
// colours as SGR, but leaves out the blank cells that end a row.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct PrintedCell {
    char32_t glyph;
    int foreground, background;  // PC colour 0-15 (nearest VGA colour); -1 default
};

class XtermScreen {
  public:
    ~XtermScreen();
    // False (with the reason in Error()) where the machine has no xterm or Xvfb.
    bool Start(const std::string& relay, const std::string& program);
    const std::string& Error() const { return error_; }
    void Type(std::string_view keys);  // escape bytes allowed
    // Asks xterm to print its screen and waits for the 25 rows.
    bool ReadScreen(std::vector<std::vector<PrintedCell>>& rows);
    void Stop();

  private:
    std::string dir_, error_;
    pid_t server_ = -1, xterm_ = -1;
    int orders_ = -1;
};

}  // namespace e2e
