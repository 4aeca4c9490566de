// Protect/Unprotect: the read-only attribute of the file under the cursor.
#include "commands/attribute_commands.h"
#include "platform/services/dos_file_calls.h"

namespace kestrelon {

void ProtectCommand(CommandContext& shell) {
    static constexpr AttributeToggle kReadOnly{AttributeBit(FileAttribute::ReadOnly),
                                               "UNPROTECT FILE? (Y/N) ", "PROTECT FILE? (Y/N) "};
    ToggleAttribute(shell, kReadOnly);
}

}  // namespace kestrelon
