// What the console model's own files share: cell stores, the unchecked byte writer and the break
// path. Programs use console.h; nothing outside console/model/ includes this.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace console {

constexpr uint8_t kBlankAttribute = 0x07;

// Cell n (from 0) of display memory; out-of-screen places are not stored.
void StoreCell(int column, int row, uint8_t character, uint8_t attribute);

// WriteText's effect for one byte, without looking for a break: the break path writes its own
// "^C" through this so it cannot come back into itself.
void WriteByteUnchecked(uint8_t byte);

// Ends the program as Ctrl-Break does when the device has seen one (unless FinishDespiteBreak
// was called); EndOnBreak is in console.h.
void CheckBreak();
void ActOnBreak();  // StartConsole's: breaks end the program again

}  // namespace console
