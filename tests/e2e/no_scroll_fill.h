// A model of a terminal whose erases fill with the SGR background in force but whose scrolls do
// not (kitty): libvterm fills both and has no switch for it, so the bytes fed to it are watched,
// and around every control that may scroll (LF, VT, FF, IND, NEL, RI, and CSI L, M, S, T) the
// background goes to the default (SGR 49) and back to the one in force. Rows a scroll brings in
// then show the default background, as kitty shows them; a control that does not scroll changes
// nothing. Header only, for the renderer's unit tests and the pseudo-terminal harness alike.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <string>

namespace e2e {

class NoScrollFill {
  public:
    // Feeds bytes to vt as the model's terminal takes them; a sequence may be cut anywhere.
    void Feed(VTerm* vt, const char* bytes, size_t length) {
        for (size_t i = 0; i < length; ++i)
            Take(vt, bytes[i]);
        Flush(vt);
    }

  private:
    enum class State { kGround, kEscape, kEscapeIntermediate, kCsi, kString, kStringEscape };

    void Take(VTerm* vt, char c) {
        const unsigned char b = static_cast<unsigned char>(c);
        switch (state_) {
            case State::kGround:
                if (b == 0x0A || b == 0x0B || b == 0x0C) {
                    Scroll(vt, std::string(1, c));
                } else if (b == 0x1B) {
                    Flush(vt);
                    held_.assign(1, c);
                    state_ = State::kEscape;
                } else {
                    pending_ += c;
                }
                return;
            case State::kEscape:
                held_ += c;
                if (c == 'D' || c == 'E' || c == 'M') {
                    Scroll(vt, held_);
                    state_ = State::kGround;
                } else if (c == '[') {
                    state_ = State::kCsi;
                } else if (c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_') {
                    state_ = State::kString;
                } else if (b >= 0x20 && b <= 0x2F) {
                    state_ = State::kEscapeIntermediate;
                } else {
                    Pass();
                }
                return;
            case State::kEscapeIntermediate:
                held_ += c;
                if (b >= 0x30) Pass();
                return;
            case State::kCsi:
                held_ += c;
                if (b >= 0x40 && b <= 0x7E) {
                    // Only the plain forms: no private marker, no intermediate.
                    const std::string inner = held_.substr(2, held_.size() - 3);
                    const bool plain = inner.find_first_not_of("0123456789;") == std::string::npos;
                    if (plain && (c == 'L' || c == 'M' || c == 'S' || c == 'T')) {
                        Scroll(vt, held_);
                        state_ = State::kGround;
                    } else {
                        Pass();
                    }
                }
                return;
            case State::kString:
                held_ += c;
                if (b == 0x07) Pass();
                if (b == 0x1B) state_ = State::kStringEscape;
                return;
            case State::kStringEscape:
                held_ += c;
                if (c == '\\') {
                    Pass();
                } else {
                    state_ = State::kString;
                }
                return;
        }
    }

    // The held sequence goes on as it is.
    void Pass() {
        pending_ += held_;
        held_.clear();
        state_ = State::kGround;
    }

    void Flush(VTerm* vt) {
        if (!pending_.empty()) vterm_input_write(vt, pending_.data(), pending_.size());
        pending_.clear();
    }

    void Scroll(VTerm* vt, std::string control) {
        Flush(vt);
        held_.clear();
        VTermValue in{};
        vterm_state_get_penattr(vterm_obtain_state(vt), VTERM_ATTR_BACKGROUND, &in);
        std::string bytes = "\x1b[49m" + control;
        const VTermColor& c = in.color;
        if (VTERM_COLOR_IS_INDEXED(&c)) {
            bytes += "\x1b[48;5;" + std::to_string(c.indexed.idx) + "m";
        } else if (VTERM_COLOR_IS_RGB(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c)) {
            bytes += "\x1b[48;2;" + std::to_string(c.rgb.red) + ";" + std::to_string(c.rgb.green) +
                     ";" + std::to_string(c.rgb.blue) + "m";
        }
        vterm_input_write(vt, bytes.data(), bytes.size());
    }

    State state_ = State::kGround;
    std::string held_;     // an escape sequence not yet ended
    std::string pending_;  // bytes that go on as they are
};

}  // namespace e2e
