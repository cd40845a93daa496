/*
 * Filters log lines by a level threshold, echoes them to stderr and keeps them in memory for
 * reading back. The per-level helpers all go through Write, which shares one state object with the
 * setters and readers.
 */
#include "platform/engine/log.h"

#include <cstdio>

namespace gloop {
namespace {

// Bounded so that a flood of warnings cannot grow memory without end.
constexpr size_t kMaxKept = 4000;

struct LogState {
    LogLevel level = LogLevel::Info;
    bool echo = true;
    std::vector<std::string> warnings, errors;
    std::vector<Log::Line> lines;
};

LogState& State() {
    // Built on first use, so logging also works during static initialisation.
    static LogState s;
    return s;
}

// A full list drops new lines, so the earliest survive.
void Keep(std::vector<std::string>& list, const std::string& line) {
    if (list.size() < kMaxKept) list.push_back(line);
}

}  // namespace

namespace Log {

void Write(LogLevel level, const std::string& line) {
    LogState& s = State();
    if (level < s.level) return;
    // Indexed by the LogLevel value, so the order must match the enum.
    static const char* const kTags[] = {"debug", "info", "warning", "error"};
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", kTags[static_cast<int>(level)], line.c_str());
    // Capped separately: a warning can still enter its own list once this one is full.
    if (s.lines.size() < kMaxKept) s.lines.push_back({level, line});
    if (level == LogLevel::Warning) Keep(s.warnings, line);
    if (level == LogLevel::Error) Keep(s.errors, line);
}

void Debug(const std::string& line) { Write(LogLevel::Debug, line); }
void Info(const std::string& line) { Write(LogLevel::Info, line); }
void Warning(const std::string& line) { Write(LogLevel::Warning, line); }
void Error(const std::string& line) { Write(LogLevel::Error, line); }
void SetLevel(LogLevel level) { State().level = level; }
bool Enabled(LogLevel level) { return level >= State().level; }
void SetEcho(bool on) { State().echo = on; }
const std::vector<std::string>& Warnings() { return State().warnings; }
const std::vector<std::string>& Errors() { return State().errors; }
const std::vector<Line>& Lines() { return State().lines; }
// The level and echo settings survive.
void Clear() {
    State().warnings.clear();
    State().errors.clear();
    State().lines.clear();
}

}  // namespace Log
}  // namespace gloop
