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
struct RestoreStrings {
    RestoreString byDialect[kOutputDialects];  // indexed by OutputDialect
};
constexpr RestoreStrings BuildRestoreStrings() {
    RestoreStrings all{};
    for (const Dialect* d : kDialects)
        all.byDialect[static_cast<int>(d->dialect)] = BuildRestoreString(d->dialect);
    return all;
}
inline constexpr RestoreStrings kRestoreStrings = BuildRestoreStrings();

constexpr const RestoreString& RestoreStringFor(OutputDialect dialect) {
    return kRestoreStrings.byDialect[static_cast<int>(dialect)];
}

}  // namespace console::tty
