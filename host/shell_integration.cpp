// A small scanner for operating system commands in the child's output: ESC ] ... ended by BEL
// or ESC \. Everything else passes by unread; the shadow does the terminal's work.
#include "host/shell_integration.h"

namespace kestrelon {

namespace {

// Reports longer than this are not prompt marks or paths worth keeping.
constexpr size_t kOscLimit = 4096;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::string> DirectoryOfReport(std::string_view report) {
    constexpr std::string_view kScheme = "file://";
    if (!report.starts_with(kScheme)) {
        return std::nullopt;
    }
    report.remove_prefix(kScheme.size());
    const size_t slash = report.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    report.remove_prefix(slash);
    std::string path;
    for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '%' && i + 2 < report.size()) {
            const int high = HexValue(report[i + 1]);
            const int low = HexValue(report[i + 2]);
            if (high >= 0 && low >= 0) {
                path += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        path += report[i];
    }
    return path;
}

void ShellIntegration::Output(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        switch (scan_) {
            case Scan::Text:
                // Text up to the next ESC says nothing.
                at = bytes.find('\x1b', at);
                if (at == std::string_view::npos) {
                    return;
                }
                scan_ = Scan::Escape;
                break;
            case Scan::Escape:
                if (c == ']') {
                    scan_ = Scan::Osc;
                    osc_.clear();
                    oscOverflow_ = false;
                } else {
                    scan_ = c == '\x1b' ? Scan::Escape : Scan::Text;
                }
                break;
            case Scan::Osc:
                if (c == '\a') {
                    OnOsc(osc_);
                    scan_ = Scan::Text;
                } else if (c == '\x1b') {
                    scan_ = Scan::OscEscape;
                } else if (c == '\x18' || c == '\x1a') {
                    scan_ = Scan::Text;  // CAN and SUB cancel the sequence
                } else if (osc_.size() < kOscLimit) {
                    osc_ += c;
                } else {
                    oscOverflow_ = true;
                }
                break;
            case Scan::OscEscape:
                if (c == '\\') {
                    OnOsc(osc_);
                    scan_ = Scan::Text;
                } else {
                    // ESC ends the string and starts another sequence.
                    scan_ = c == ']' ? Scan::Osc : Scan::Text;
                    osc_.clear();
                    oscOverflow_ = false;
                }
                break;
        }
    }
}

void ShellIntegration::OnOsc(std::string_view text) {
    if (oscOverflow_) {
        return;
    }
    if (text.starts_with("133;") && text.size() >= 5) {
        const Mark before = mark_;
        switch (text[4]) {
            case 'A':
                mark_ = Mark::Prompt;
                typed_ = false;
                break;
            case 'B':
                mark_ = Mark::Input;
                typed_ = false;
                break;
            case 'C':
                mark_ = Mark::Command;
                break;
            case 'D':
                mark_ = Mark::Done;
                break;
            default:
                break;
        }
        marks_ = marks_ || mark_ != before;
        return;
    }
    if (text.starts_with("7;")) {
        if (auto directory = DirectoryOfReport(text.substr(2))) {
            directory_ = std::move(directory);
        }
    }
}

void ShellIntegration::Input(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            // Enter: without marks, the shell starts on a new line; with them, the next
            // prompt mark says when the line is empty again.
            typed_ = false;
            if (marks_ && (mark_ == Mark::Input || mark_ == Mark::Prompt)) {
                mark_ = Mark::Command;
            }
        } else {
            typed_ = true;
        }
    }
}

ShellPrompt ShellIntegration::Prompt() const {
    if (marks_ && mark_ != Mark::Prompt && mark_ != Mark::Input) {
        return ShellPrompt::CommandRuns;
    }
    return typed_ ? ShellPrompt::Typed : ShellPrompt::EmptyPrompt;
}

}  // namespace kestrelon
