// The 80x25 text page: its size and one page of cells, as the screens and the stored pages
// hold it.
#pragma once

#include <array>
#include <cstdint>

namespace kestrelon {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;
inline constexpr uint16_t kBytesPerRow = 160;
inline constexpr uint16_t kTextScreenBytes = 4000;

// One 80x25 page: character then attribute for each cell, in row order.
using TextScreen = std::array<uint8_t, kTextScreenBytes>;

inline constexpr uint8_t kBlank = 0x20;

}  // namespace kestrelon
