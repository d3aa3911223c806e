// Looks up the run-time error number of a failed file step.
#include "siteapp/file_errors.h"

namespace siteapp {

int RuntimeErrorNumber(FileStep step, int hostError) {
    for (const HostErrorNumber& entry : kFileErrorTable) {
        if (entry.hostError == hostError) return entry.number;
    }
    const bool making = step == FileStep::CheckName || step == FileStep::CreateTemporary ||
                        step == FileStep::Replace;
    return making ? kCreateFallbackNumber : kWriteFallbackNumber;
}

}  // namespace siteapp
