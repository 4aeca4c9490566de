// Where the DOS file back end puts a file that function 41h deletes: with no trash, nowhere (the
// file is removed, as DOS removes it); with one, into the user's trash, from where the desktop
// and its tools put it back. The host reads it from its settings; the model only takes it.
#pragma once

#include <string>

namespace kestrelon {

struct TrashConfig {
    // The home trash, "$XDG_DATA_HOME/Trash", an absolute path: for the files of its own file
    // system. A file on another mount goes to that mount's trash.
    std::string homeTrash;
};

}  // namespace kestrelon
