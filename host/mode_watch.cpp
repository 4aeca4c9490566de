// Following insert mode (SM/RM 4), the keypad (DECKPAM, DECKPNM, DECNKM), the designations
// (ESC ( ) * + for 94-character sets, ESC - . / for 96-character sets into G1 to G3) and
// DECSCUSR.
#include "host/mode_watch.h"

#include <charconv>
#include <string_view>

namespace kestrelon {

namespace {

constexpr int kInsertMode = 4;
constexpr int kNumericKeypadMode = 66;  // DECNKM: set, the keypad sends application sequences

// Whether the ';'- or ':'-separated parameters hold `number`.
bool HasParameter(std::string_view parameters, int number) {
    while (true) {
        const size_t end = parameters.find_first_of(";:");
        const std::string_view parameter = parameters.substr(0, end);
        int value = -1;
        std::from_chars(parameter.data(), parameter.data() + parameter.size(), value);
        if (value == number) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        parameters.remove_prefix(end + 1);
    }
}

}  // namespace

void ModeWatch::Take(const FramedSequence& sequence) {
    if (!sequence.csi) {
        TakeEscape(sequence);
        return;
    }
    const bool setOrReset = sequence.final == 'h' || sequence.final == 'l';
    if (setOrReset && sequence.intermediates.empty()) {
        const bool set = sequence.final == 'h';
        if (sequence.leader.empty() && HasParameter(sequence.parameters, kInsertMode)) {
            insert_ = set;
        } else if (sequence.leader == "?" &&
                   HasParameter(sequence.parameters, kNumericKeypadMode)) {
            applicationKeypad_ = set;
        }
    } else if (sequence.final == 'q' && sequence.intermediates == " " && sequence.leader.empty()) {
        const std::string_view parameters = sequence.parameters;
        int style = 0;
        std::from_chars(parameters.data(), parameters.data() + parameters.size(), style);
        cursorStyle_ = style;
    }
}

void ModeWatch::TakeEscape(const FramedSequence& sequence) {
    const std::string_view intermediates = sequence.intermediates;
    if (intermediates.empty()) {
        if (sequence.final == 'c') {
            *this = ModeWatch{};
        } else if (sequence.final == '=' || sequence.final == '>') {
            applicationKeypad_ = sequence.final == '=';
        }
        return;
    }
    constexpr std::string_view kDesignate94 = "()*+";
    constexpr std::string_view kDesignate96 = "-./";
    size_t set = kDesignate94.find(intermediates[0]);
    if (set == std::string_view::npos) {
        set = kDesignate96.find(intermediates[0]);
        if (set == std::string_view::npos) {
            return;
        }
        ++set;
    }
    const bool ascii = intermediates.size() == 1 && sequence.final == 'B' &&
                       kDesignate94.find(intermediates[0]) != std::string_view::npos;
    designations_[set] = ascii ? std::string() : std::string(intermediates) + sequence.final;
}

void ModeWatch::FillIn(TerminalModes& modes) const {
    modes.insert = insert_;
    modes.applicationKeypad = applicationKeypad_;
    modes.characterSets.designations = designations_;
    modes.cursorStyle = cursorStyle_;
}

}  // namespace kestrelon
