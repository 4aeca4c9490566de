#include "platform/bios/bios_video.h"

#include <algorithm>
#include <array>

#include "platform/bios/bios_beep.h"
#include "platform/bios/bios_data_area.h"
#include "platform/bios/video_parameters.h"
#include "platform/devices/crtc.h"
#include "platform/devices/video_adapter.h"

namespace kestrelon {

namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

// The video state as the BIOS data area records it.
struct Screen {
    uint16_t crtcPort;
    uint16_t segment;
    uint8_t mode;
    uint8_t columns;
    uint16_t pageSize;
    uint8_t pageCount;
    bool text;
};

Screen CurrentScreen(const Memory& memory) {
    Screen screen{};
    screen.crtcPort = ReadBios16(memory, BiosField::CrtcBase);
    bool monochrome = screen.crtcPort == kMonochromeCrtcPort;
    screen.segment = monochrome ? kMonochromeVideoSegment : kColourVideoSegment;
    screen.mode = ReadBios8(memory, BiosField::VideoMode);
    screen.columns =
        static_cast<uint8_t>(std::clamp<uint16_t>(ReadBios16(memory, BiosField::Columns), 1, 80));
    screen.pageSize = std::max<uint16_t>(ReadBios16(memory, BiosField::PageSize), 1);
    uint16_t memoryBytes = monochrome ? kMonochromeVideoMemoryBytes : kColourVideoMemoryBytes;
    screen.pageCount = static_cast<uint8_t>(std::clamp(memoryBytes / screen.pageSize, 1, 8));
    screen.text = screen.mode >= kVideoModes.size() || kVideoModes[screen.mode].text;
    return screen;
}

void WriteCrtc(Machine& machine, uint16_t port, CrtcRegister reg, uint8_t value) {
    machine.Out(port, static_cast<uint8_t>(reg));
    machine.Out(static_cast<uint16_t>(port + 1), value);
}

void WriteCrtcWord(Machine& machine, uint16_t port, CrtcRegister high, uint16_t value) {
    WriteCrtc(machine, port, high, static_cast<uint8_t>(value >> 8));
    WriteCrtc(machine, port, static_cast<CrtcRegister>(static_cast<uint8_t>(high) + 1),
              static_cast<uint8_t>(value));
}

uint16_t AdapterPortOf(const Screen& screen, AdapterPort port) {
    return static_cast<uint16_t>(screen.crtcPort + static_cast<uint16_t>(port));
}

FarPtr CellAddress(const Screen& screen, uint8_t page, uint8_t row, uint8_t column) {
    uint32_t offset =
        uint32_t{page} * screen.pageSize + (uint32_t{row} * screen.columns + column) * 2;
    return FarPtr{screen.segment, static_cast<uint16_t>(offset)};
}

uint16_t CursorWord(const Memory& memory, uint8_t page) {
    return ReadBios16(memory, BiosField::CursorPositions, static_cast<uint16_t>(page * 2));
}

// The CRTC cursor address for a page's cursor, in cells.
void ProgramCursor(Machine& machine, const Screen& screen, uint8_t page) {
    uint16_t position = CursorWord(machine.memory, page);
    uint32_t cell = uint32_t{page} * screen.pageSize / 2 +
                    uint32_t{static_cast<uint8_t>(position >> 8)} * screen.columns +
                    static_cast<uint8_t>(position);
    WriteCrtcWord(machine, screen.crtcPort, CrtcRegister::CursorAddressHigh,
                  static_cast<uint16_t>(cell));
}

bool ValidPage(const Screen& screen, uint8_t page) {
    return page < screen.pageCount;
}

// Writes count cells from the page's cursor on, stopping at the end of the page.
enum class CellPart : uint8_t { CharacterAndAttribute, CharacterOnly };
void WriteCells(Machine& machine, uint8_t page, uint8_t character, uint8_t attribute,
                uint16_t count, CellPart part) {
    Screen screen = CurrentScreen(machine.memory);
    if (!screen.text || !ValidPage(screen, page)) {
        return;
    }
    uint16_t position = CursorWord(machine.memory, page);
    uint8_t row = static_cast<uint8_t>(position >> 8);
    uint8_t column = static_cast<uint8_t>(position);
    if (row >= kTextRows || column >= screen.columns) {
        return;
    }
    uint32_t first = uint32_t{row} * screen.columns + column;
    uint32_t cells = std::min<uint32_t>(count, uint32_t{kTextRows} * screen.columns - first);
    FarPtr at = CellAddress(screen, page, row, column);
    for (uint32_t i = 0; i < cells; ++i, at = at + 2) {
        machine.memory.Write8(at, character);
        if (part == CellPart::CharacterAndAttribute) {
            machine.memory.Write8(at + 1, attribute);
        }
    }
}

// --- The functions by AH --------------------------------------------------------------------

void FunctionSetMode(Machine& m) {
    uint8_t al = m.cpu.ax.Low();
    SetVideoMode(m, static_cast<uint8_t>(al & 0x7F),
                 (al & 0x80) ? VideoClear::Keep : VideoClear::Clear);
}

void FunctionSetCursorType(Machine& m) {
    SetCursorType(m, m.cpu.cx);
}

void FunctionSetCursorPosition(Machine& m) {
    SetCursorPosition(m, m.cpu.bx.High(), m.cpu.dx.High(), m.cpu.dx.Low());
}

void FunctionReadCursor(Machine& m) {
    uint8_t page = m.cpu.bx.High();
    m.cpu.dx = page < 8 ? CursorWord(m.memory, page) : 0;
    m.cpu.cx = ReadBios16(m.memory, BiosField::CursorType);
}

void FunctionSelectPage(Machine& m) {
    Screen screen = CurrentScreen(m.memory);
    uint8_t page = m.cpu.ax.Low();
    if (!screen.text || !ValidPage(screen, page)) {
        return;
    }
    uint16_t offset = static_cast<uint16_t>(page * screen.pageSize);
    WriteBios8(m.memory, BiosField::ActivePage, page);
    WriteBios16(m.memory, BiosField::PageOffset, offset);
    WriteCrtcWord(m, screen.crtcPort, CrtcRegister::StartAddressHigh,
                  static_cast<uint16_t>(offset / 2));
    ProgramCursor(m, screen, page);
}

ScrollWindow WindowFromRegisters(const Registers& cpu) {
    return ScrollWindow{cpu.cx.High(), cpu.cx.Low(), cpu.dx.High(), cpu.dx.Low()};
}

void FunctionScrollUp(Machine& m) {
    Scroll(m, WindowFromRegisters(m.cpu), m.cpu.ax.Low(), m.cpu.bx.High(), ScrollDirection::Up);
}

void FunctionScrollDown(Machine& m) {
    Scroll(m, WindowFromRegisters(m.cpu), m.cpu.ax.Low(), m.cpu.bx.High(), ScrollDirection::Down);
}

void FunctionReadCell(Machine& m) {
    Screen screen = CurrentScreen(m.memory);
    uint8_t page = m.cpu.bx.High();
    if (!screen.text || !ValidPage(screen, page)) {
        m.cpu.ax = 0;
        return;
    }
    uint16_t position = CursorWord(m.memory, page);
    FarPtr at = CellAddress(screen, page, static_cast<uint8_t>(position >> 8),
                            static_cast<uint8_t>(position));
    m.cpu.ax = m.memory.Read16(at);
}

void FunctionWriteCell(Machine& m) {
    WriteCells(m, m.cpu.bx.High(), m.cpu.ax.Low(), m.cpu.bx.Low(), m.cpu.cx,
               CellPart::CharacterAndAttribute);
}

void FunctionWriteCharacter(Machine& m) {
    WriteCells(m, m.cpu.bx.High(), m.cpu.ax.Low(), 0, m.cpu.cx, CellPart::CharacterOnly);
}

void FunctionTeletype(Machine& m) {
    WriteTeletype(m, m.cpu.ax.Low());
}

void FunctionGetMode(Machine& m) {
    m.cpu.ax.SetLow(ReadBios8(m.memory, BiosField::VideoMode));
    m.cpu.ax.SetHigh(static_cast<uint8_t>(ReadBios16(m.memory, BiosField::Columns)));
    m.cpu.bx.SetHigh(ReadBios8(m.memory, BiosField::ActivePage));
}

struct VideoFunction {
    uint8_t function;
    void (*run)(Machine&);
};

constexpr std::array<VideoFunction, 12> kVideoFunctions = {{
    {0x00, FunctionSetMode},
    {0x01, FunctionSetCursorType},
    {0x02, FunctionSetCursorPosition},
    {0x03, FunctionReadCursor},
    {0x05, FunctionSelectPage},
    {0x06, FunctionScrollUp},
    {0x07, FunctionScrollDown},
    {0x08, FunctionReadCell},
    {0x09, FunctionWriteCell},
    {0x0A, FunctionWriteCharacter},
    {0x0E, FunctionTeletype},
    {0x0F, FunctionGetMode},
}};

}  // namespace

void VideoService(Machine& machine) {
    uint8_t function = machine.cpu.ax.High();
    for (const VideoFunction& entry : kVideoFunctions) {
        if (entry.function == function) {
            entry.run(machine);
            return;
        }
    }
}

void SetVideoMode(Machine& machine, uint8_t mode, VideoClear clear) {
    Memory& memory = machine.memory;
    uint16_t equipment = ReadBios16(memory, BiosField::Equipment);
    constexpr uint16_t videoMask = static_cast<uint16_t>(EquipmentBit::VideoMask);
    bool monochrome =
        (equipment & videoMask) == static_cast<uint16_t>(EquipmentBit::VideoMonochrome);
    if (monochrome) {
        mode = kMonochromeMode;  // the only mode of the monochrome adapter
    } else if (mode >= kMonochromeMode) {
        return;  // the colour adapter has modes 0 to 6
    }
    const VideoModeInfo& info = kVideoModes[mode];
    uint16_t port = monochrome ? kMonochromeCrtcPort : kColourCrtcPort;
    Screen screen{port,          monochrome ? kMonochromeVideoSegment : kColourVideoSegment,
                  mode,          info.columns,
                  info.pageSize, 1,
                  info.text};

    // Display off while the controller is reprogrammed.
    uint8_t modeControlOff =
        static_cast<uint8_t>(info.modeControl & ~static_cast<uint8_t>(ModeControlBit::VideoEnable));
    machine.Out(AdapterPortOf(screen, AdapterPort::ModeControl), modeControlOff);
    for (uint8_t reg = 0; reg < info.crtc->size(); ++reg) {
        WriteCrtc(machine, port, static_cast<CrtcRegister>(reg), (*info.crtc)[reg]);
    }

    if (clear == VideoClear::Clear) {
        uint16_t bytes = monochrome ? kMonochromeVideoMemoryBytes : kColourVideoMemoryBytes;
        uint16_t fill = info.text ? kBlankCell : 0x0000;
        for (uint16_t offset = 0; offset < bytes; offset = static_cast<uint16_t>(offset + 2)) {
            memory.Write16(FarPtr{screen.segment, offset}, fill);
        }
    }

    WriteBios8(memory, BiosField::VideoMode, mode);
    WriteBios16(memory, BiosField::Columns, info.columns);
    WriteBios16(memory, BiosField::PageSize, info.pageSize);
    WriteBios16(memory, BiosField::PageOffset, 0);
    for (uint16_t page = 0; page < 8; ++page) {
        WriteBios16(memory, BiosField::CursorPositions, 0, static_cast<uint16_t>(page * 2));
    }
    WriteBios16(
        memory, BiosField::CursorType,
        static_cast<uint16_t>(((*info.crtc)[static_cast<size_t>(CrtcRegister::CursorStart)] << 8) |
                              (*info.crtc)[static_cast<size_t>(CrtcRegister::CursorEnd)]));
    WriteBios8(memory, BiosField::ActivePage, 0);
    WriteBios16(memory, BiosField::CrtcBase, port);
    WriteBios8(memory, BiosField::ModeControl, info.modeControl);
    uint8_t colourSelect = mode == 6 ? kMode6ColourSelect : kDefaultColourSelect;
    WriteBios8(memory, BiosField::ColourSelect, colourSelect);

    machine.Out(AdapterPortOf(screen, AdapterPort::ModeControl), info.modeControl);
    if (!monochrome) {
        machine.Out(AdapterPortOf(screen, AdapterPort::ColourSelect), colourSelect);
    }
}

void SetCursorType(Machine& machine, uint16_t shape) {
    WriteBios16(machine.memory, BiosField::CursorType, shape);
    uint16_t port = ReadBios16(machine.memory, BiosField::CrtcBase);
    WriteCrtcWord(machine, port, CrtcRegister::CursorStart, shape);
}

void SetCursorPosition(Machine& machine, uint8_t page, uint8_t row, uint8_t column) {
    if (page >= 8) {
        return;
    }
    WriteBios16(machine.memory, BiosField::CursorPositions,
                static_cast<uint16_t>((row << 8) | column), static_cast<uint16_t>(page * 2));
    if (page == ReadBios8(machine.memory, BiosField::ActivePage)) {
        ProgramCursor(machine, CurrentScreen(machine.memory), page);
    }
}

void Scroll(Machine& machine, ScrollWindow window, uint8_t lines, uint8_t attribute,
            ScrollDirection direction) {
    Screen screen = CurrentScreen(machine.memory);
    if (!screen.text) {
        return;
    }
    uint8_t page = ReadBios8(machine.memory, BiosField::ActivePage);
    window.bottom = std::min<uint8_t>(window.bottom, kTextRows - 1);
    window.right = std::min<uint8_t>(window.right, static_cast<uint8_t>(screen.columns - 1));
    if (window.top > window.bottom || window.left > window.right) {
        return;
    }
    int height = window.bottom - window.top + 1;
    int width = window.right - window.left + 1;
    int shift = (lines == 0 || lines >= height) ? height : lines;
    Memory& memory = machine.memory;
    auto copyRow = [&](int from, int to) {
        for (int column = 0; column < width; ++column) {
            uint8_t c = static_cast<uint8_t>(window.left + column);
            memory.Write16(CellAddress(screen, page, static_cast<uint8_t>(to), c),
                           memory.Read16(CellAddress(screen, page, static_cast<uint8_t>(from), c)));
        }
    };
    auto blankRow = [&](int row) {
        for (int column = 0; column < width; ++column) {
            FarPtr at = CellAddress(screen, page, static_cast<uint8_t>(row),
                                    static_cast<uint8_t>(window.left + column));
            memory.Write16(at, static_cast<uint16_t>((attribute << 8) | ' '));
        }
    };
    if (direction == ScrollDirection::Up) {
        for (int row = window.top; row + shift <= window.bottom; ++row) {
            copyRow(row + shift, row);
        }
        for (int row = window.bottom - shift + 1; row <= window.bottom; ++row) {
            blankRow(row);
        }
    } else {
        for (int row = window.bottom; row - shift >= window.top; --row) {
            copyRow(row - shift, row);
        }
        for (int row = window.top; row < window.top + shift; ++row) {
            blankRow(row);
        }
    }
}

void WriteTeletype(Machine& machine, uint8_t character) {
    Memory& memory = machine.memory;
    Screen screen = CurrentScreen(memory);
    uint8_t page = ReadBios8(memory, BiosField::ActivePage);
    uint16_t position = CursorWord(memory, page);
    uint8_t row = static_cast<uint8_t>(position >> 8);
    uint8_t column = static_cast<uint8_t>(position);

    switch (character) {
        case kBell:
            BiosBeep(machine);
            return;
        case kCarriageReturn:
            column = 0;
            break;
        case kBackspace:
            if (column > 0) {
                --column;
            }
            break;
        case kLineFeed:
            ++row;
            break;
        default:
            WriteCells(machine, page, character, 0, 1, CellPart::CharacterOnly);
            if (++column >= screen.columns) {
                column = 0;
                ++row;
            }
            break;
    }
    if (row >= kTextRows) {
        row = kTextRows - 1;
        // The new bottom row takes the attribute of the cell the cursor stands on.
        uint8_t attribute =
            screen.text ? memory.Read8(CellAddress(screen, page, row, column) + 1) : uint8_t{0};
        Scroll(machine,
               ScrollWindow{0, 0, static_cast<uint8_t>(kTextRows - 1),
                            static_cast<uint8_t>(screen.columns - 1)},
               1, attribute, ScrollDirection::Up);
    }
    SetCursorPosition(machine, page, row, column);
}

}  // namespace kestrelon
