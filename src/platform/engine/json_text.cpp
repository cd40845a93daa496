#include "platform/engine/json_text.h"

namespace gloop {

namespace {

using json = nlohmann::json;

// Deepest bracket nesting outside strings, scanning no further than one level past the
// limit. A plain scan rather than the parser's callback: it costs one pass over bytes and
// stops before anything is allocated.
bool WithinDepth(const char* begin, const char* end, int& line, int& column) {
    int depth = 0;
    bool inString = false;
    line = 1;
    column = 0;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (inString) {
            if (c == '\\') {
                ++p;
                ++column;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// Finds where and why a text fails to parse, without exceptions (the web build may have
// none): the SAX interface hands the error over instead of throwing it.
struct ErrorFinder : nlohmann::json_sax<json> {
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error ..."
        message = ex.what();
        const size_t at = message.find(" at line ");
        if (at != std::string::npos) message = message.substr(at + 4);
        return false;
    }
};

}  // namespace

json ParseJsonText(const char* begin, const char* end, std::string* error) {
    int line = 0, column = 0;
    if (!WithinDepth(begin, end, line, column)) {
        if (error)
            *error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": nested deeper than " +
                     std::to_string(kMaxJsonDepth) + " levels";
        return json::value_t::discarded;
    }
    json doc = json::parse(begin, end, nullptr, false);
    if (doc.is_discarded() && error) {
        ErrorFinder finder;
        json::sax_parse(begin, end, &finder, nlohmann::detail::input_format_t::json, true);
        *error = finder.message.empty() ? "not JSON" : finder.message;
    }
    return doc;
}

json ParseJsonText(const std::string& text, std::string* error) {
    return ParseJsonText(text.data(), text.data() + text.size(), error);
}

}  // namespace gloop
