// The List page's text: the first 23 lines of a file as rows of at most 80 cells. CR LF, LF
// and a lone CR end a line; Ctrl+Z (1Ah) ends the text; a tab moves to the next multiple of 8
// columns; a longer line is cut at 80 cells; every other byte is kept as it is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kestrelon {

inline constexpr size_t kListRows = 23;
inline constexpr size_t kListColumns = 80;
// The most of a file the page reads, whatever its lines.
inline constexpr size_t kListReadLimit = 0x10000;

class ListText {
  public:
    // Takes the next bytes of the file; false once the page has all it shows.
    bool Feed(std::span<const uint8_t> bytes);
    const std::array<std::string, kListRows>& Lines() const { return lines_; }

  private:
    void EndLine();

    std::array<std::string, kListRows> lines_{};
    size_t row_ = 0;
    size_t column_ = 0;  // the cell the next character goes to, past 80 for a long line
    bool afterCr_ = false;
    bool ended_ = false;
};

}  // namespace kestrelon
