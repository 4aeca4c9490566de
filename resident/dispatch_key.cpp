// The key table of the main loop: function keys by scan code, '+' and '-' by character, the
// command letters in either case, and Enter.
#include "resident/dispatch_key.h"

#include <array>

#include "browser/find.h"
#include "browser/list_window.h"
#include "browser/marks.h"
#include "browser/paths.h"
#include "browser/purge.h"
#include "browser/sort_settings.h"
#include "commands/attribute_commands.h"
#include "commands/disk_free_command.h"
#include "commands/file_commands.h"
#include "commands/list_command.h"
#include "commands/tree_command.h"
#include "commands/view_command.h"
#include "resident/shell.h"
#include "resident/time_date_command.h"
#include "screen/help_screen.h"
#include "screen/password_lock.h"
#include "screen/printer_output.h"
#include "screen/text_routines.h"

namespace kestrelon {
namespace {

// The card hands back the key that closed it: F1 to F9 run as if pressed on the page.
void KeyCardCommand(Shell& shell) {
    Key key = ShowKeyCard(shell);
    if (key.Scan() >= ScanNumber(KeyScan::F1) && key.Scan() <= ScanNumber(KeyScan::F9)) {
        DispatchKey(shell, key);
    }
}

// A row's command, whichever layer's state it takes: called with the whole.
template <auto command>
void Run(Shell& shell) {
    command(shell);
}

constexpr std::array<DispatchRow, 25> kDispatchTable = {{
    {KeyTest::WholeKey, static_cast<uint16_t>(KeyWord::AltF10),
     Run<ShowHelp>},                                                     // Alt+F10: help screen
    {KeyTest::Scan, ScanNumber(KeyScan::F10), KeyCardCommand},           // F10: function-key card
    {KeyTest::Scan, ScanNumber(KeyScan::F1), Run<ReadDirectory>},        // F1: Read Directory
    {KeyTest::Scan, ScanNumber(KeyScan::F2), Run<DiskFreeCommand>},      // F2: Disk Free Space
    {KeyTest::Scan, ScanNumber(KeyScan::F3), Run<SystemPathnames>},      // F3: System Pathnames
    {KeyTest::Scan, ScanNumber(KeyScan::F4), Run<EditDefaultFilespec>},  // F4: Default Filespec
    {KeyTest::Scan, ScanNumber(KeyScan::F5), Run<HideCommand>},          // F5: Hide/Unhide
    {KeyTest::Scan, ScanNumber(KeyScan::F6), Run<ProtectCommand>},       // F6: Protect/Unprotect
    {KeyTest::Scan, ScanNumber(KeyScan::F7), Run<PasswordLock>},         // F7: Password Lock
    {KeyTest::Scan, ScanNumber(KeyScan::F8), Run<PrinterOutput>},        // F8: Printer Output
    {KeyTest::Scan, ScanNumber(KeyScan::F9), Run<TimeDateCommand>},      // F9: Time and Date
    {KeyTest::Ascii, '-', Run<UnmarkEntry>},                             // 2Dh
    {KeyTest::Ascii, '+', Run<MarkEntry>},                               // 2Bh
    {KeyTest::Letter, 'T', Run<TreeCommand>},                            // Tree
    {KeyTest::Letter, 'F', Run<FindCommand>},                            // Find
    {KeyTest::Letter, 'D', Run<DirCommand>},                             // Dir
    {KeyTest::Letter, 'M', Run<MakeDirCommand>},                         // MakeDir
    {KeyTest::Letter, 'E', Run<EraseCommand>},                           // Erase
    {KeyTest::Letter, 'S', Run<SortCommand>},                            // Sort
    {KeyTest::Letter, 'P', Run<PurgeCommand>},                           // Purge
    {KeyTest::Letter, 'R', Run<RenameCommand>},                          // Rename
    {KeyTest::Letter, 'C', Run<CopyCommand>},                            // Copy
    {KeyTest::Letter, 'V', Run<ViewCommand>},                            // View
    {KeyTest::Letter, 'L', Run<ListCommand>},                            // List
    {KeyTest::Letter, AsciiNumber(KeyAscii::Enter),
     Run<EnterEntry>},  // Enter (and Ctrl+M): the entry's action
}};

bool Matches(const DispatchRow& row, Key key) {
    switch (row.test) {
        case KeyTest::WholeKey:
            return key.word == row.value;
        case KeyTest::Scan:
            return key.Scan() == row.value;
        case KeyTest::Ascii:
            return key.Ascii() == row.value;
        case KeyTest::Letter:
            return UpperCased(key.Ascii()) == row.value;
    }
    return false;
}

}  // namespace

std::span<const DispatchRow> DispatchTable() {
    return kDispatchTable;
}

CommandRoutine CommandForKey(Key key) {
    for (const DispatchRow& row : kDispatchTable) {
        if (Matches(row, key)) {
            return row.command;
        }
    }
    return nullptr;
}

void DispatchKey(Shell& shell, Key key) {
    if (CommandRoutine command = CommandForKey(key)) {
        command(shell);
    }
}

}  // namespace kestrelon
