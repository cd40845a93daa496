// The one way a missing texture, material or template is reported.
#pragma once

#include <stdexcept>
#include <string>

namespace gloop {

class MissingElementException : public std::runtime_error {
public:
    explicit MissingElementException(const std::string& message) : std::runtime_error(message) {}

    /// Off: a missing element is a warning and the caller carries on with nothing. Nothing in
    /// the game turns it on; a tool that wants missing content to stop it may.
    static bool isEnabled;

    /// With isEnabled, raises the exception (where the build has exceptions; otherwise the
    /// message is logged as an error). Without, logs the message as a warning and returns.
    static void throwIfEnabled(const std::string& message);
};

}  // namespace gloop
