// The reader's place goes straight to the device: the console keeps no copy of it.
#include "console/device.h"

namespace console {

void ReportPlace(const ReaderPlace& place) {
    DeviceReportPlace(place);
}

}  // namespace console
