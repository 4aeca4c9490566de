// Pieces of terminal output as programs (and hostile ones) write them, for the shadow fuzzer's
// mutator: control sequences with leaders, intermediates, colons and huge numbers; control
// strings of every kind and their ends; C1 controls in their three forms (ESC and a letter, the
// 8-bit byte, the byte written as UTF-8); the modes that save the cursor and switch screens;
// text with wide and combining characters and broken UTF-8; and resizes between them.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace kestrelon::fuzzing {

// In the fuzzer's input, these two bytes and two more (columns, rows) are a resize.
inline constexpr std::string_view kResizeMarker = "\xff\xfe";

class ChildOutputGrammar {
  public:
    explicit ChildOutputGrammar(unsigned seed) : random_(seed) {}

    // One piece: a sequence, a string, a control, a run of text or a resize.
    std::string Piece() {
        switch (Below(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
                return Csi();
            case 4:
                return Sgr();
            case 5:
            case 6:
                return Mode();
            case 7:
            case 8:
                return Escape();
            case 9:
            case 10:
                return String();
            case 11:
                return C1(static_cast<uint8_t>(Below(32)));
            case 12:
                return Controls();
            case 13:
                return Introducer(kCsi) + Pick(kNumbers) + 'b';  // REP
            case 14:
                return Resize();
            default:
                return Text();
        }
    }

  private:
    static constexpr uint8_t kCsi = 0x1B;  // C1 controls, as offsets from 80h
    static constexpr uint8_t kOsc = 0x1D;
    static constexpr uint8_t kDcs = 0x10;
    static constexpr uint8_t kApc = 0x1F;
    static constexpr uint8_t kSos = 0x18;
    static constexpr uint8_t kPm = 0x1E;
    static constexpr uint8_t kSt = 0x1C;

    static constexpr std::array<std::string_view, 34> kNumbers = {"",
                                                                  "",
                                                                  "0",
                                                                  "1",
                                                                  "2",
                                                                  "3",
                                                                  "4",
                                                                  "5",
                                                                  "6",
                                                                  "7",
                                                                  "8",
                                                                  "9",
                                                                  "12",
                                                                  "20",
                                                                  "25",
                                                                  "38",
                                                                  "47",
                                                                  "48",
                                                                  "69",
                                                                  "1047",
                                                                  "1048",
                                                                  "1049",
                                                                  "2004",
                                                                  "255",
                                                                  "256",
                                                                  "9999",
                                                                  "32767",
                                                                  "65535",
                                                                  "65536",
                                                                  "4294967297",
                                                                  "0001049",
                                                                  "99999999999999999999",
                                                                  "18446744073709551617",
                                                                  "1000"};
    static constexpr std::array<std::string_view, 10> kLeaders = {"",  "",  "",  "",  "?",
                                                                  "?", ">", "<", "=", "??"};
    static constexpr std::array<std::string_view, 13> kIntermediates = {
        "", "", "", "", "", " ", "!", "\"", "$", "'", "#", "*", " $"};
    static constexpr std::string_view kFinals = "@ABCDEFGHIJKLMPSTXZ`abcdefghlmnpqrstuxy{|}~";
    static constexpr std::array<std::string_view, 14> kDecModes = {
        "1",  "5",    "6",    "7",    "12",   "25",      "47",
        "69", "1047", "1048", "1049", "2004", "1049;25", "1048:1"};
    static constexpr std::array<std::string_view, 32> kEscapes = {
        "7",  "8",  "7",  "8",  "c",  "D",  "E",  "H",  "M",   "N",  "O",
        "Z",  "=",  ">",  "n",  "o",  "~",  "}",  "|",  "#3",  "#4", "#5",
        "#6", "#8", "(0", "(B", "(A", ")0", "*0", "+B", "(%5", " G"};
    static constexpr std::array<std::string_view, 12> kStringBodies = {
        "0;title", "2;x",           "$q m",   "$q r",        "$q q", "$q\"q",
        "1$r",     "52;c;aGVsbG8=", "+q544e", "8;;http://x", "",     "4;1;rgb:ff/00/00"};
    static constexpr std::array<std::string_view, 24> kTexts = {"a",
                                                                "hello",
                                                                " ",
                                                                "\xe6\xbc\xa2",
                                                                "\xe5\xad\x97",
                                                                "\xf0\x9f\x98\x80",
                                                                "\xef\xbc\x83",
                                                                "\xcc\x81",
                                                                "\xe2\x83\x90",
                                                                "\xe2\x80\x8d",
                                                                "\xef\xb8\x8f",
                                                                "\xe2\x94\x80",
                                                                "\xc2\xa0",
                                                                "\x80",
                                                                "\xbf",
                                                                "\xc2",
                                                                "\xe2\x94",
                                                                "\xf0\x9f\x98",
                                                                "\xc0\x80",
                                                                "\xed\xa0\x80",
                                                                "\xf5\x80\x80\x80",
                                                                "\xfe",
                                                                "lqkx",
                                                                "e\xcc\x81\xcc\x81"};
    static constexpr std::array<std::string_view, 15> kControls = {
        "\r",   "\n",   "\r\n", "\t",   "\b", "\a", "\x0e", "\x0f", std::string_view("\0", 1),
        "\x7f", "\x18", "\x1a", "\x1b", "\v", "\f"};

    unsigned Below(unsigned bound) { return static_cast<unsigned>(random_() % bound); }

    template <size_t N>
    std::string Pick(const std::array<std::string_view, N>& table) {
        return std::string(table[Below(N)]);
    }

    // A C1 control in one of its three forms.
    std::string C1(uint8_t offset) {
        switch (Below(4)) {
            case 0:
                return std::string(1, static_cast<char>(0x80 + offset));
            case 1:
                return std::string("\xc2") + static_cast<char>(0x80 + offset);
            default:
                return std::string("\x1b") + static_cast<char>(0x40 + offset);
        }
    }

    // CSI mostly as ESC [, which is how programs write it.
    std::string Introducer(uint8_t offset) {
        return Below(4) == 0 ? C1(offset) : std::string("\x1b") + static_cast<char>(0x40 + offset);
    }

    std::string Parameters(unsigned most) {
        std::string parameters;
        const unsigned count = Below(most + 1);
        for (unsigned i = 0; i < count; ++i) {
            if (i > 0) {
                parameters += Below(5) == 0 ? ':' : ';';
            }
            parameters += Pick(kNumbers);
        }
        return parameters;
    }

    std::string Csi() {
        std::string csi = Introducer(kCsi);
        csi += Pick(kLeaders);
        csi += Parameters(Below(8) == 0 ? 24 : 3);
        csi += Pick(kIntermediates);
        switch (Below(12)) {
            case 0:
                csi += static_cast<char>(0x40 + Below(0x3F));  // any final byte
                break;
            case 1:
                csi += static_cast<char>(Below(0x100));  // anything, even no final byte
                break;
            default:
                csi += kFinals[Below(static_cast<unsigned>(kFinals.size()))];
        }
        return csi;
    }

    std::string Sgr() {
        static constexpr std::array<std::string_view, 12> kColours = {
            "38;5;208", "48;5;17", "38;2;1;2;3", "48;2;0;0;0", "38:2::10:20:30", "39", "49",
            "1;4;7",    "0",       "21",         "4:3",        "97;100"};
        std::string sgr = Introducer(kCsi);
        const unsigned count = 1 + Below(Below(4) == 0 ? 12 : 3);
        for (unsigned i = 0; i < count; ++i) {
            sgr += i > 0 ? ";" : "";
            sgr += Pick(kColours);
        }
        return sgr + 'm';
    }

    // The cursor saves and restores, the alternate screens and the modes around them.
    std::string Mode() {
        switch (Below(5)) {
            case 0:
                return "\x1b" + std::string(Below(2) == 0 ? "7" : "8");
            case 1:
                return Introducer(kCsi) + (Below(2) == 0 ? "4" : "20") + (Below(2) ? 'h' : 'l');
            case 2: {
                const std::string margins = Parameters(2);
                return Introducer(kCsi) + margins + (Below(2) == 0 ? 'r' : 's');
            }
            default:
                return Introducer(kCsi) + '?' + Pick(kDecModes) + (Below(2) == 0 ? 'h' : 'l');
        }
    }

    std::string Escape() { return "\x1b" + Pick(kEscapes); }

    // OSC, DCS, APC, SOS or PM, with a body and one of the ways a string ends (or none).
    std::string String() {
        static constexpr std::array<uint8_t, 5> kKinds = {kOsc, kDcs, kApc, kSos, kPm};
        std::string string = Introducer(kKinds[Below(5)]);
        string += Pick(kStringBodies);
        if (Below(4) == 0) {
            string += Text();
        }
        switch (Below(8)) {
            case 0:
                return string + '\a';
            case 1:
            case 2:
                return string + C1(kSt);
            case 3:
                return string + "\x18";
            case 4:
                return string + "\x1b";  // an escape that may end the string
            case 5:
                return string;  // left open
            default:
                return string + "\x1b\\";
        }
    }

    std::string Controls() {
        std::string controls;
        for (unsigned count = 1 + Below(4); count > 0; --count) {
            controls += Pick(kControls);
        }
        return controls;
    }

    std::string Text() {
        std::string text;
        for (unsigned count = 1 + Below(Below(4) == 0 ? 200 : 6); count > 0; --count) {
            text += Pick(kTexts);
        }
        return text;
    }

    std::string Resize() {
        std::string resize(kResizeMarker);
        resize += static_cast<char>(Below(256));
        resize += static_cast<char>(Below(256));
        return resize;
    }

    std::minstd_rand random_;
};

}  // namespace kestrelon::fuzzing
