// JSON text from outside (scenes, records, scripts, the store) parsed without throwing and
// without letting a hostile nesting depth reach the recursive code that walks the result.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace gloop {

/// Deeper nesting than this is refused: no file of ours comes near it, and every walk over
/// a parsed document (copies, dumps, scene building) recurses once per level.
constexpr int kMaxJsonDepth = 256;

/// The parsed document, or a discarded value when the text is not JSON or nests deeper
/// than kMaxJsonDepth; then `error` (when given) says what and where ("line 3, column 7:
/// unexpected end of input").
nlohmann::json ParseJsonText(const std::string& text, std::string* error = nullptr);
nlohmann::json ParseJsonText(const char* begin, const char* end, std::string* error = nullptr);

}  // namespace gloop
