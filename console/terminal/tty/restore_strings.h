// The restore string of every way out, one a dialect: the resets of its modes in its record's
// order (dialects.h), built at compile time so that a signal handler only writes it.
#pragma once

#include <string_view>

#include "console/terminal/dialects.h"

namespace console::tty {

struct RestoreString {
    char bytes[96];
    int length;
    constexpr std::string_view View() const { return {bytes, static_cast<size_t>(length)}; }
};

constexpr RestoreString BuildRestoreString(OutputDialect dialect) {
    RestoreString s{};
    for (const ModeRow& m : DialectOf(dialect).modes) {
        for (char c : m.form.off)
            s.bytes[s.length++] = c;
    }
    return s;
}
// Indexed by OutputDialect.
inline constexpr RestoreString kRestoreStrings[] = {BuildRestoreString(OutputDialect::kXterm),
                                                    BuildRestoreString(OutputDialect::kAnsiBbs),
                                                    BuildRestoreString(OutputDialect::kCterm)};
static_assert(sizeof kRestoreStrings / sizeof kRestoreStrings[0] == kOutputDialects);

constexpr const RestoreString& RestoreStringFor(OutputDialect dialect) {
    return kRestoreStrings[static_cast<int>(dialect)];
}

}  // namespace console::tty
