// Hide/Unhide: the hidden attribute of the file under the cursor.
#include "commands/attribute_commands.h"
#include "platform/services/dos_file_calls.h"

namespace kestrelon {

void HideCommand(CommandContext& shell) {
    static constexpr AttributeToggle kHidden{AttributeBit(FileAttribute::Hidden),
                                             "UNHIDE FILE? (Y/N) ", "HIDE FILE? (Y/N) "};
    ToggleAttribute(shell, kHidden);
}

}  // namespace kestrelon
