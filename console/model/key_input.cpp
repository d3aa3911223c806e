// Single key reads, with the break check the PC made at every key read.
#include "console/device.h"
#include "console/model/model.h"

namespace console {

uint8_t ReadKeyByte() {
    CheckBreak();
    const int key = DeviceReadKeyByte();
    if (key == kBreakOrEnd) EndOnBreak();
    return static_cast<uint8_t>(key);
}

}  // namespace console
