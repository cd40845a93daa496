#include "lattice/missing_element_exception.h"

#include "platform/engine/log.h"

namespace gloop {

bool MissingElementException::isEnabled = false;

void MissingElementException::throwIfEnabled(const std::string& message) {
    if (!isEnabled) {
        Log::Warning(message);
        return;
    }
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
    throw MissingElementException(message);
#else
    // A build without exceptions cannot raise; the error line is the loudest it can be.
    Log::Error(message);
#endif
}

}  // namespace gloop
