// The View command (V): any file as hexadecimal bytes and as characters, one page of 256
// bytes at a time in a framed window; PgDn and PgUp page, Esc leaves.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "screen/screen_types.h"

namespace kestrelon {

struct CommandContext;

inline constexpr size_t kViewRowBytes = 16;
inline constexpr size_t kViewRows = 16;
inline constexpr size_t kViewPageBytes = kViewRowBytes * kViewRows;

// The offset label: four digits for a file below 64 KiB, eight digits from column 3 for a
// larger one (the blanks beside the four-digit label give way to them).
enum class OffsetLabel : uint8_t { FourDigits, EightDigits };

// The page on show: its index, the bytes read for it (count of them valid) and the label form.
struct ViewPage {
    uint32_t viewPage = 0;
    std::array<uint8_t, kViewPageBytes> bytes{};
    size_t count = 0;
    OffsetLabel label = OffsetLabel::FourDigits;
};

// The last page of a file of this size: the page that holds its last byte, 0 when it is empty;
// past 4 GiB the page that holds offset FFFFFFFFh, the last DOS's file pointer reaches.
uint32_t LastViewPage(uint64_t size);
OffsetLabel OffsetLabelFor(uint64_t size);

void ViewCommand(CommandContext& shell);
// Rows 2..17 for the page, with the display off.
void DrawHexPage(CommandContext& shell, const ViewPage& page);
// One data row at pos (column 4 of its row): the label, the bytes in hexadecimal with "-"
// after the eighth, and the bytes as characters. Places past the file's end are blank; a
// row with no byte at all is blank, label and separator included.
void DrawHexRow(CommandContext& shell, ScreenPos pos, std::span<const uint8_t> bytes,
                uint32_t offset, OffsetLabel label);
// The two hexadecimal digits of the byte as two cells from the page offset, which moves on.
void PutHexByte(CommandContext& shell, uint16_t& offset, uint8_t value, uint8_t attribute);

}  // namespace kestrelon
