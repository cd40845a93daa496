// Plain log lines with levels; tests and the runner's dump read what was logged.
#pragma once

#include <string>
#include <vector>

namespace gloop {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace Log {
void Debug(const std::string& line);
void Info(const std::string& line);
void Warning(const std::string& line);
void Error(const std::string& line);
void Write(LogLevel level, const std::string& line);

/// Lines below this level are dropped (not printed, not kept). Default: Info.
void SetLevel(LogLevel level);
/// Whether a line of this level would be kept; lets callers skip formatting dropped lines.
bool Enabled(LogLevel level);
/// Whether lines are echoed to stderr (off in tests).
void SetEcho(bool on);
/// Warnings and errors logged since the last Clear, oldest first (at most a few thousand).
const std::vector<std::string>& Warnings();
const std::vector<std::string>& Errors();
/// Every kept line with its level, for tests that look for info or debug lines.
struct Line {
    LogLevel level;
    std::string text;
};
const std::vector<Line>& Lines();
void Clear();
}  // namespace Log

}  // namespace gloop
