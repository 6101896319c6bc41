// Log: information, warning and error lines sent to sinks.
// The default sink writes to stderr; tests install a LogCapture to read the lines.
//   Log::Info("loaded"); Log::Warning("slow"); Log::Error("bad file");
//   LogCapture cap; ... EXPECT_TRUE(cap.Contains("bad file"));
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Returns a token for RemoveSink. While any sink is installed, the stderr sink is quiet
    // unless echo is asked for.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
    static void SetEcho(bool echo);
    // Lowest level written to stderr (default Info).
    static void SetMinimumLevel(LogLevel level);
};

// Collects every line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int token_;
};

}  // namespace vorn
