// The main screen's frame as row descriptors: runs of one character, each written in the
// frame's attribute. Double lines on the top edge and under the column heads, single lines
// everywhere else.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestrelon {

struct FrameRun {
    uint8_t column;
    uint8_t count;
    uint8_t character;  // code page 437
};

struct MainFrameRow {
    uint8_t firstRow;
    uint8_t lastRow;
    std::span<const FrameRun> runs;
};

inline constexpr std::array<FrameRun, 3> kFrameTopRuns{
    {{2, 1, 0xD5}, {3, 74, 0xCD}, {77, 1, 0xB8}}};  // ╒═╕
inline constexpr std::array<FrameRun, 2> kFrameSideRuns{{{2, 1, 0xB3}, {77, 1, 0xB3}}};  // │ │
inline constexpr std::array<FrameRun, 11> kGridTopRuns{{{2, 1, 0xC6},
                                                        {3, 14, 0xCD},
                                                        {17, 1, 0xD1},
                                                        {18, 14, 0xCD},
                                                        {32, 1, 0xD1},
                                                        {33, 14, 0xCD},
                                                        {47, 1, 0xD1},
                                                        {48, 14, 0xCD},
                                                        {62, 1, 0xD1},
                                                        {63, 14, 0xCD},
                                                        {77, 1, 0xB5}}};  // ╞═╤═╡
inline constexpr std::array<FrameRun, 6> kGridColumnRuns{
    {{2, 1, 0xB3}, {17, 1, 0xB3}, {32, 1, 0xB3}, {47, 1, 0xB3}, {62, 1, 0xB3}, {77, 1, 0xB3}}};
inline constexpr std::array<FrameRun, 11> kGridBottomRuns{{{2, 1, 0xC3},
                                                           {3, 14, 0xC4},
                                                           {17, 1, 0xC1},
                                                           {18, 14, 0xC4},
                                                           {32, 1, 0xC1},
                                                           {33, 14, 0xC4},
                                                           {47, 1, 0xC1},
                                                           {48, 14, 0xC4},
                                                           {62, 1, 0xC1},
                                                           {63, 14, 0xC4},
                                                           {77, 1, 0xB4}}};  // ├─┴─┤
inline constexpr std::array<FrameRun, 3> kFrameBottomRuns{
    {{2, 1, 0xC0}, {3, 74, 0xC4}, {77, 1, 0xD9}}};  // └─┘

inline constexpr std::array<MainFrameRow, 7> kMainFrameRows{{
    {1, 1, kFrameTopRuns},
    {2, 2, kFrameSideRuns},
    {3, 3, kGridTopRuns},
    {4, 20, kGridColumnRuns},
    {21, 21, kGridBottomRuns},
    {22, 22, kFrameSideRuns},
    {23, 23, kFrameBottomRuns},
}};

}  // namespace kestrelon
