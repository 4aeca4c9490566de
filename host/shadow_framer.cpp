// The model of libvterm 0.1.4's parser: NUL and DEL are ignored everywhere; CAN and SUB cancel
// any sequence; ESC aborts a CSI and starts an escape (ESC \ ends a control string, any other
// escape ends it too); other C0 controls act at once, also in the middle of a sequence; a CSI
// is leader bytes (3Ch-3Fh), parameters (digits, ';' and ':', each separator one more
// argument), intermediate bytes (20h-2Fh) and a final byte (40h-7Eh), and any other byte
// abandons it. A C0 control inside a CSI is handed on before the CSI, which libvterm would
// have acted on at the same point.
#include "host/shadow_framer.h"

#include <algorithm>

namespace kestrelon {

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kBell = 0x07;

// libvterm's argument array.
constexpr size_t kMostArguments = 16;
// Leader and intermediate bytes libvterm keeps (it drops the rest).
constexpr size_t kMostMarkers = 15;
// Larger parameters are taken as this (libvterm keeps them in a long that a flag bit shares).
constexpr size_t kMostDigits = 5;
constexpr std::string_view kLargestParameter = "65535";

// Characters whose width is one column in libvterm's table, which REP can repeat: printable
// ASCII, Latin letters and signs up to U+02FF (no combining marks there, but the soft
// hyphen), box drawing and block elements.
bool Repeatable(uint32_t codePoint) {
    return (codePoint >= 0x20 && codePoint <= 0x7E) ||
           (codePoint >= 0xA0 && codePoint <= 0x2FF && codePoint != 0xAD) ||
           (codePoint >= 0x2500 && codePoint <= 0x259F);
}

int ContinuationsAfter(unsigned char byte) {
    if (byte >= 0xC0 && byte <= 0xDF) {
        return 1;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 2;
    }
    if (byte >= 0xF0 && byte <= 0xF7) {
        return 3;
    }
    if (byte >= 0xF8 && byte <= 0xFB) {
        return 4;
    }
    if (byte >= 0xFC && byte <= 0xFD) {
        return 5;
    }
    return 0;
}

}  // namespace

void ShadowFramer::Frame(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A character is handed on whole: libvterm does not join one cut between writes, and
        // keeps a broken one pending across controls. One broken off by anything but its
        // continuation bytes is U+FFFD, as libvterm shows it.
        if (!character_.empty() && (byte < 0x80 || byte > 0xBF)) {
            out += "\xEF\xBF\xBD";
            character_.clear();
            utf8Needed_ = 0;
            repeatable_ = false;
        }
        if (byte == 0x00 || byte == 0x7F) {
            out += c;
            continue;
        }
        if (byte == kCancel || byte == kSubstitute) {
            escape_ = false;
            inString_ = false;
            csi_ = Csi::None;
            out += c;
            continue;
        }
        if (byte == kEscape) {
            csi_ = Csi::None;
            escape_ = true;
            escapeIntermediates_.clear();
            continue;
        }
        if (byte == kBell && inString_ && !escape_) {
            inString_ = false;
            out += c;
            continue;
        }
        if (byte < 0x20) {
            out += c;
            continue;
        }
        if (escape_) {
            if (escapeIntermediates_.empty() && byte >= 0x40 && byte <= 0x5F) {
                escape_ = false;
                if (inString_ && byte != '\\') {
                    inString_ = false;  // any escape but ST ends the string as well
                }
                if (byte == '[') {
                    StartCsi();
                    continue;
                }
                out += static_cast<char>(kEscape);
                out += c;
                if (byte == '\\') {
                    inString_ = false;
                } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' ||
                           byte == '_') {
                    inString_ = true;
                }
                continue;
            }
            inString_ = false;
            if (byte >= 0x20 && byte <= 0x2F) {
                if (escapeIntermediates_.size() < kMostMarkers) {
                    escapeIntermediates_ += c;
                }
            } else if (byte >= 0x30 && byte <= 0x7E) {
                escape_ = false;
                out += static_cast<char>(kEscape);
                out += escapeIntermediates_;
                out += c;
                if (byte == 'c' && escapeIntermediates_.empty()) {
                    repeatable_ = false;  // a full reset forgets the last character
                }
                FramedSequence sequence;
                sequence.intermediates = escapeIntermediates_;
                sequence.final = c;
                watch_(sequence);
            }
            // Any other byte is dropped and the escape goes on, as libvterm does.
            continue;
        }
        switch (csi_) {
            case Csi::None:
                break;
            case Csi::Leader:
                if (byte >= 0x3C && byte <= 0x3F) {
                    if (leader_.size() < kMostMarkers) {
                        leader_ += c;
                    }
                    continue;
                }
                csi_ = Csi::Arguments;
                [[fallthrough]];
            case Csi::Arguments:
                if (byte >= '0' && byte <= '9') {
                    std::string& parameter = parameters_.back();
                    if (parameter == "0") {
                        parameter.clear();  // leading zeros say nothing
                    }
                    if (parameter.size() < kMostDigits) {
                        parameter += c;
                    } else {
                        parameter = kLargestParameter;
                    }
                    if (parameter.size() == kMostDigits && parameter > kLargestParameter) {
                        parameter = kLargestParameter;
                    }
                    continue;
                }
                if (byte == ';' || byte == ':') {
                    separators_ += c;
                    parameters_.emplace_back();
                    continue;
                }
                csi_ = Csi::Intermediates;
                [[fallthrough]];
            case Csi::Intermediates:
                if (byte >= 0x20 && byte <= 0x2F) {
                    if (intermediates_.size() < kMostMarkers) {
                        intermediates_ += c;
                    }
                    continue;
                }
                if (byte >= 0x40 && byte <= 0x7E) {
                    EndCsi(c, out);
                }
                // Any other byte abandons the sequence.
                csi_ = Csi::None;
                continue;
        }
        TakeText(byte, out);
        if (inString_) {
            repeatable_ = false;  // nothing printed: REP is not risked on what libvterm did
        }
    }
}

void ShadowFramer::StartCsi() {
    csi_ = Csi::Leader;
    leader_.clear();
    parameters_.assign(1, std::string());
    separators_.clear();
    intermediates_.clear();
}

void ShadowFramer::TakeText(unsigned char byte, std::string& out) {
    if (byte >= 0x80 && byte <= 0xBF) {
        if (character_.empty()) {
            out += static_cast<char>(byte);  // a stray continuation byte prints U+FFFD
            repeatable_ = false;
            return;
        }
        // U+0080 to U+009F, the C1 controls written as UTF-8: libvterm would print them as
        // characters of width -1. They print nothing.
        if (character_ == "\xC2" && byte <= 0x9F) {
            character_.clear();
            utf8Needed_ = 0;
            return;
        }
        character_ += static_cast<char>(byte);
        codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
        if (--utf8Needed_ == 0) {
            out += character_;
            character_.clear();
            NoteCharacter(codePoint_);
        }
        return;
    }
    const int needed = ContinuationsAfter(byte);
    if (needed == 0) {
        out += static_cast<char>(byte);
        NoteCharacter(byte < 0x80 ? byte : 0xFFFD);
        return;
    }
    character_.assign(1, static_cast<char>(byte));
    utf8Needed_ = needed;
    codePoint_ = byte & (0x3Fu >> needed);
    repeatable_ = false;
}

void ShadowFramer::NoteCharacter(uint32_t codePoint) {
    repeatable_ = Repeatable(codePoint);
}

void ShadowFramer::EndCsi(char final, std::string& out) {
    const bool plain = leader_.empty() && intermediates_.empty();
    if (plain && final == 'b' && !repeatable_) {
        return;  // REP with no character of known width to repeat
    }
    if (plain && final == 'm' && parameters_.size() > kMostArguments) {
        EmitSgr(out);
        return;
    }
    EmitCsi(0, std::min(parameters_.size(), kMostArguments), final, out);
}

// Parameters [first, first + count) as one CSI with this sequence's leader, intermediates and
// final byte.
void ShadowFramer::EmitCsi(size_t first, size_t count, char final, std::string& out) {
    std::string parameters;
    for (size_t i = first; i < first + count; ++i) {
        if (i > first) {
            parameters += separators_[i - 1];
        }
        parameters += parameters_[i];
    }
    out += "\x1b[";
    out += leader_;
    out += parameters;
    out += intermediates_;
    out += final;
    watch_(FramedSequence{.csi = true,
                          .leader = leader_,
                          .parameters = parameters,
                          .intermediates = intermediates_,
                          .final = final});
}

// A long SGR as several, each of whole attributes: a parameter with its ':' sub-parameters,
// and 38, 48 or 58 with the ";5;n" or ";2;r;g;b" of its colour.
void ShadowFramer::EmitSgr(std::string& out) {
    const size_t total = parameters_.size();
    size_t start = 0;  // of the SGR being gathered
    size_t at = 0;
    while (at < total) {
        size_t end = at + 1;
        while (end < total && separators_[end - 1] == ':') {
            ++end;
        }
        const std::string& value = parameters_[at];
        if (end == at + 1 && (value == "38" || value == "48" || value == "58") && end < total &&
            separators_[at] == ';') {
            if (parameters_[end] == "5") {
                end = std::min(total, at + 3);
            } else if (parameters_[end] == "2") {
                end = std::min(total, at + 5);
            }
        }
        if (end - start > kMostArguments) {
            if (at > start) {
                EmitCsi(start, at - start, 'm', out);
                start = at;
            }
            if (end - start > kMostArguments) {
                EmitCsi(start, kMostArguments, 'm', out);  // one attribute of too many parts
                start = end;
            }
        }
        at = end;
    }
    if (start < total) {
        EmitCsi(start, total - start, 'm', out);
    }
}

}  // namespace kestrelon
