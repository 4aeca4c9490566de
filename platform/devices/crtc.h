// The 6845 CRT controller's register file: an index register selects one of R0..R17, the data
// port reads or writes it. Only the bits the chip implements are kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrelon {

enum class CrtcRegister : uint8_t {
    HorizontalTotal = 0x00,      // R0: character clocks per line, minus one
    HorizontalDisplayed = 0x01,  // R1: characters shown per row
    HorizontalSyncPosition = 0x02,
    SyncWidth = 0x03,
    VerticalTotal = 0x04,  // R4: character rows per frame, minus one
    VerticalTotalAdjust = 0x05,
    VerticalDisplayed = 0x06,  // R6: character rows shown
    VerticalSyncPosition = 0x07,
    InterlaceMode = 0x08,
    MaxScanLine = 0x09,       // R9: scan lines per character row, minus one
    CursorStart = 0x0A,       // R10: first cursor scan line (bits 0-4) and cursor mode (5-6)
    CursorEnd = 0x0B,         // R11: last cursor scan line
    StartAddressHigh = 0x0C,  // R12/R13: the cell shown at the top left
    StartAddressLow = 0x0D,
    CursorAddressHigh = 0x0E,  // R14/R15: the cell the cursor stands on
    CursorAddressLow = 0x0F,
    LightPenHigh = 0x10,  // R16/R17: read only
    LightPenLow = 0x11,
};

inline constexpr int kCrtcRegisterCount = 18;

// Bits 5-6 of R10: the cursor mode. 01 switches the cursor off; the others show it.
enum class CursorMode : uint8_t {
    Steady = 0x00,  // shown (the adapter blinks it on its own)
    Hidden = 0x20,  // not displayed
    BlinkFast = 0x40,
    BlinkSlow = 0x60,
};
inline constexpr uint8_t kCursorModeMask = 0x60;
inline constexpr uint8_t kCursorLineMask = 0x1F;

class Crtc6845 {
  public:
    void SelectIndex(uint8_t index) { index_ = static_cast<uint8_t>(index & 0x1F); }
    uint8_t SelectedIndex() const { return index_; }
    // A write through the data port: to the selected register, masked to its width.
    void WriteData(uint8_t value);
    uint8_t ReadData() const;

    uint8_t Get(CrtcRegister reg) const { return registers_[static_cast<size_t>(reg)]; }
    void Set(CrtcRegister reg, uint8_t value);

    uint8_t CursorStartLine() const { return Get(CrtcRegister::CursorStart) & kCursorLineMask; }
    CursorMode CursorModeBits() const {
        return static_cast<CursorMode>(Get(CrtcRegister::CursorStart) & kCursorModeMask);
    }
    uint8_t CursorEndLine() const { return Get(CrtcRegister::CursorEnd) & kCursorLineMask; }
    uint16_t StartAddress() const {
        return Word(CrtcRegister::StartAddressHigh, CrtcRegister::StartAddressLow);
    }
    uint16_t CursorAddress() const {
        return Word(CrtcRegister::CursorAddressHigh, CrtcRegister::CursorAddressLow);
    }

  private:
    uint16_t Word(CrtcRegister high, CrtcRegister low) const {
        return static_cast<uint16_t>((Get(high) << 8) | Get(low));
    }

    std::array<uint8_t, kCrtcRegisterCount> registers_{};
    uint8_t index_ = 0;
};

}  // namespace kestrelon
