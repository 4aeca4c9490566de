// Drawing the page of entries, the cursor bar and the information line, and the re-read of
// the list. Entry cells span 14 columns, one before the name's position to 12 after it.
#include "browser/list_window.h"

#include <algorithm>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/long_name.h"
#include "platform/services/dos_long_find_calls.h"
#include "screen/batch_draw.h"
#include "screen/draw_primitives.h"
#include "screen/text_routines.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint16_t kCellWidth = 14;
constexpr uint8_t kDirectoryAttr = 0x1E;
constexpr uint8_t kFileAttr = 0x17;
constexpr uint8_t kDirectoryBarAttr = 0xF0;
constexpr uint8_t kInfoLineAttr = 0x1F;
constexpr ScreenPos kInfoLinePos{2, 3};
constexpr ScreenPos kPromptPos{22, 4};
constexpr uint8_t kReadingAttr = 0x1E;
constexpr std::string_view kReadingText = "Reading directory...";

// Where the fields of the information line start.
enum class InfoField : uint8_t {
    Name = 1,
    Date = 19,
    Time = 42,
    Attributes = 55,
    SizeLastDigit = 72,
};

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January  ", "February ", "March    ", "April    ", "May      ", "June     ",
    "July     ", "August   ", "September", "October  ", "November ", "December ",
};
constexpr std::string_view kNoMonth = "         ";

// The attribute letters in line order, each with its bit.
constexpr std::array<std::pair<char, EntryAttribute>, 6> kAttributeLetters = {{
    {'P', EntryAttribute::ReadOnly},
    {'H', EntryAttribute::Hidden},
    {'S', EntryAttribute::System},
    {'V', EntryAttribute::VolumeLabel},
    {'D', EntryAttribute::Directory},
    {'A', EntryAttribute::Archive},
}};

ScreenPos CellStart(ScreenPos position) {
    return ScreenPos{position.row, static_cast<uint8_t>(position.column - 1)};
}

uint8_t EntryColour(const BrowserContext& shell, const DirEntry& entry) {
    const bool directory = entry.Has(EntryAttribute::Directory);
    if (shell.video.IsMono()) {
        return directory ? shell.video.attrHighlight : shell.video.attrNormal;
    }
    return directory ? kDirectoryAttr : kFileAttr;
}

uint8_t BarColour(const BrowserContext& shell, const DirEntry& entry) {
    return entry.Has(EntryAttribute::Directory) ? kDirectoryBarAttr : shell.video.attrWindow;
}

void Put(InfoLine& line, size_t at, std::string_view text) {
    std::copy_n(text.begin(), std::min(text.size(), kInfoLineLength - at), line.begin() + at);
}

// The size field: a 32-bit size through FormatDecimal; a larger one whole where it fits the
// field's 11 cells (a blank is kept after the attribute letters), else scaled.
std::string SizeText(uint64_t size) {
    constexpr size_t kSizeCells = 11;
    constexpr std::string_view kScaleSuffixes = "KMGT";
    constexpr uint64_t kScaleStep = 1024;
    if (size <= UINT32_MAX) {
        std::array<char, kDecimalBufferSize> digits{};
        FormatDecimal(static_cast<uint16_t>(size), static_cast<uint16_t>(size >> 16), digits);
        return std::string(digits.data(), TextLength(digits.data()));
    }
    std::string text = std::to_string(size);
    for (size_t scale = 0; text.size() > kSizeCells && scale < kScaleSuffixes.size(); ++scale) {
        size /= kScaleStep;
        text = std::to_string(size) + kScaleSuffixes[scale];
    }
    return text;
}

// The size of the entry for the information line. fileSize stops at FFFFFFFFh; a file that
// shows that figure has its real size asked through the long-name search (the DTA's figure
// stands where that fails).
uint64_t EntrySize(BrowserContext& shell, const DirEntry& entry) {
    constexpr uint32_t kClampedSize = 0xFFFFFFFF;
    if (entry.fileSize != kClampedSize || entry.Has(EntryAttribute::Directory)) {
        return entry.fileSize;
    }
    const DosResult<uint64_t> real =
        DosFileSize(shell.services, SearchSpecDirectory(shell) + FormatEntryName(entry));
    return real.ok() ? real.value() : entry.fileSize;
}

// Two characters, a leading blank below 10.
std::string TwoWide(unsigned value, char pad) {
    std::string text = std::to_string(value % 100);
    return text.size() < 2 ? std::string(1, pad) + text : text;
}

// Cells per column of the page, balanced when fewer than 85 entries remain.
std::array<int, kGridColumns> ColumnCounts(int remaining) {
    std::array<int, kGridColumns> counts{};
    if (remaining >= kPageEntries) {
        counts.fill(kGridRows);
        return counts;
    }
    const int base = remaining / kGridColumns;
    const int extra = remaining % kGridColumns;
    for (int column = 0; column < kGridColumns; ++column) {
        counts[column] = base + (column < extra ? 1 : 0);
    }
    return counts;
}

}  // namespace

std::string FormatEntryName(const DirEntry& entry) {
    std::string name;
    for (char c : entry.baseName) {
        if (c == ' ' || c == '.') {
            break;
        }
        name += c;
    }
    name += '.';
    for (char c : entry.extension) {
        if (c == ' ' || c == '.') {
            break;
        }
        name += c;
    }
    if (name.size() > 1 && name.ends_with('.')) {
        name.pop_back();
    }
    // The dot entry: its base name starts with '.', so only the appended dot is left.
    return name;
}

InfoLine BuildEntryInfoLine(const DirEntry& entry) {
    return BuildEntryInfoLine(entry, entry.fileSize);
}

InfoLine BuildEntryInfoLine(const DirEntry& entry, uint64_t size) {
    InfoLine line;
    line.fill(' ');
    Put(line, static_cast<size_t>(InfoField::Name), FormatEntryName(entry));

    const unsigned month = (entry.fileDate >> 5) & 0x0F;
    std::string date(month >= 1 && month <= 12 ? kMonthNames[month - 1] : kNoMonth);
    date += ' ';
    date += TwoWide(entry.fileDate & 0x1F, ' ');
    date += ", ";
    date += std::to_string(1980 + (entry.fileDate >> 9));
    Put(line, static_cast<size_t>(InfoField::Date), date);

    const unsigned hour = entry.fileTime >> 11;
    std::string time = TwoWide(hour > 12 ? hour - 12 : hour, ' ');
    time += ':';
    time += TwoWide((entry.fileTime >> 5) & 0x3F, '0');
    time += hour >= 12 ? " pm" : " am";
    Put(line, static_cast<size_t>(InfoField::Time), time);

    for (size_t i = 0; i < kAttributeLetters.size(); ++i) {
        const auto& [letter, bit] = kAttributeLetters[i];
        line[static_cast<size_t>(InfoField::Attributes) + i] =
            entry.Has(bit) ? letter : static_cast<char>(letter | 0x20);
    }

    const std::string digits = SizeText(size);
    Put(line, static_cast<size_t>(InfoField::SizeLastDigit) + 1 - digits.size(), digits);
    return line;
}

void DrawEntryCell(BrowserContext& shell, uint16_t slot) {
    const PageSlot& cell = shell.pageGrid.At(slot);
    if (cell.entry == nullptr) {
        return;
    }
    const DirEntry& entry = *cell.entry;
    std::array<char, kCellWidth> text;
    text.fill(' ');
    if (entry.Has(EntryAttribute::Mark)) {
        text[0] = '+';
    }
    std::copy(entry.baseName.begin(), entry.baseName.end(), text.begin() + 1);
    std::copy(entry.extension.begin(), entry.extension.end(), text.begin() + 10);
    const uint8_t colour = EntryColour(shell, entry);
    uint16_t offset = CellAddress(shell, CellStart(cell.position));
    for (char c : text) {
        WriteCell(shell, offset, static_cast<uint8_t>(c), colour);
        offset = static_cast<uint16_t>(offset + 2);
    }
}

void SetCursorSlot(BrowserContext& shell, uint16_t slot) {
    shell.list.cursorSlot = slot;
    shell.list.currentEntry = shell.pageGrid.EntryAt(slot);
}

void RedrawPage(BrowserContext& shell) {
    RedrawPage(shell, GetCurrentPath(shell));
}

void RedrawPage(BrowserContext& shell, std::string_view framePath) {
    const BatchDraw batch(shell);
    DrawMainFrame(shell, framePath);

    PageGrid& grid = shell.pageGrid;
    EntryTable& table = shell.entries;
    grid.onLastPage = 0;
    grid.ClearCells();
    const int first = shell.list.pageIndex * kPageEntries;
    const int remaining = std::max(0, static_cast<int>(table.entryCount) - first);
    if (remaining <= kPageEntries) {
        grid.onLastPage = kOnLastPage;
    }
    const auto counts = ColumnCounts(remaining);
    int next = first;
    for (int column = 0; column < kGridColumns && counts[column] > 0; ++column) {
        for (int row = 0; row < counts[column]; ++row) {
            const uint16_t slot = PageGrid::CellSlot(column, row);
            grid.slots[slot].entry = table.entryOrder[next++];
            grid.slots[slot].position = PageGrid::CellPosition(column, row);
            DrawEntryCell(shell, slot);
        }
    }

    SetCursorSlot(shell, PageGrid::CellSlot(0, 0));
}

void ShowCursorBar(BrowserContext& shell) {
    SetCursorSlot(shell, shell.list.cursorSlot);
    const PageSlot& cell = shell.pageGrid.At(shell.list.cursorSlot);
    InfoLine line;
    line.fill(' ');
    auto& currentName = shell.list.currentName;
    currentName.fill('\0');
    if (cell.entry != nullptr) {
        PaintAttr(shell, CellStart(cell.position), BarColour(shell, *cell.entry), kCellWidth);
        line = BuildEntryInfoLine(*cell.entry, EntrySize(shell, *cell.entry));
        std::string name = FormatEntryName(*cell.entry);
        std::copy_n(name.begin(), std::min(name.size(), currentName.size() - 1),
                    currentName.begin());
    }
    shell.video.attrCurrent = shell.video.IsMono() ? shell.video.attrWindow : kInfoLineAttr;
    PutString(shell, kInfoLinePos, std::string_view(line.data(), line.size()));
    // Row 24 is rewritten only when its text changes, so a bar that stays on its entry, or
    // an entry without a long name, leaves the line alone.
    if (UpdateLongName(shell) && shell.statusNotes.cutNotice != kFlagSet) {
        ShowStatusLine(shell);
    }
}

void HideCursorBar(BrowserContext& shell) {
    const PageSlot& cell = shell.pageGrid.At(shell.list.cursorSlot);
    if (cell.entry == nullptr) {
        return;
    }
    PaintAttr(shell, CellStart(cell.position), EntryColour(shell, *cell.entry), kCellWidth);
}

void ReadDirectory(BrowserContext& shell) {
    StartSearch(shell);
    ClearLineTail(shell, kPromptPos);
    shell.video.attrCurrent = shell.video.IsMono() ? kAttrMonoNormal : kReadingAttr;
    PutString(shell, kPromptPos, kReadingText);
    LoadEntries(shell);
    RedrawPage(shell);
    ShowCursorBar(shell);
}

}  // namespace kestrelon
