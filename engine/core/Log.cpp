/*
 * Sends each log line to stderr, to the installed sinks, or to both, all driven by one shared
 * state. With no sink installed the line goes to stderr; once a sink is added, stderr stays quiet
 * unless echo is on. LogCapture is itself a sink: it registers in its constructor and removes
 * itself by token in its destructor.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace vorn {
namespace {

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextToken = 1;
    bool echo = false;
    LogLevel minimum = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // The minimum level filters stderr only; sinks get lines of every level.
    if ((s.sinks.empty() || s.echo) && level >= s.minimum) {
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while being called; walk a snapshot.
    if (!s.sinks.empty()) {
        auto sinks = s.sinks;
        for (auto& [token, sink] : sinks) sink(level, text);
    }
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int token = s.nextToken++;
    s.sinks.emplace_back(token, std::move(sink));
    return token;
}

void Log::RemoveSink(int token) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [token](const auto& p) { return p.first == token; });
}

void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }

LogCapture::LogCapture() {
    // The sink captures this, so the capture must stay at one address while it is registered.
    token_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(token_); }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace vorn
