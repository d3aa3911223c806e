// The clock every wait of the terminal device is measured by.
#pragma once

namespace console::io {

long NowMs();  // CLOCK_MONOTONIC in ms; async-signal-safe

}  // namespace console::io
