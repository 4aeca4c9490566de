// Turning a file's bytes into the List page's rows.
#include "commands/list_text.h"

namespace kestrelon {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kEndOfText = 0x1A;
constexpr size_t kTabStop = 8;

}  // namespace

void ListText::EndLine() {
    ++row_;
    column_ = 0;
    if (row_ == kListRows) {
        ended_ = true;
    }
}

bool ListText::Feed(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        if (ended_) {
            break;
        }
        const bool lineFeedOfCrLf = afterCr_ && byte == kLineFeed;
        afterCr_ = byte == kCarriageReturn;
        if (lineFeedOfCrLf) {
            continue;
        }
        if (byte == kCarriageReturn || byte == kLineFeed) {
            EndLine();
        } else if (byte == kEndOfText) {
            ended_ = true;
        } else if (byte == kTab) {
            column_ = (column_ / kTabStop + 1) * kTabStop;
        } else {
            std::string& line = lines_[row_];
            if (column_ < kListColumns) {
                line.resize(column_, ' ');
                line += static_cast<char>(byte);
            }
            ++column_;
        }
    }
    return !ended_;
}

}  // namespace kestrelon
