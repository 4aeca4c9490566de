// The shell's resident data segment in modelled memory: the records DOS reads and writes for
// the program (DTAs, the parse block, strings passed to DOS) and the commands' name and path
// buffers. `ShellData` is a layout, never built in host memory: offsets come from offsetof and
// the wrappers read and write the bytes through the machine's memory. The copy transfer buffer
// is a segment of its own, just past the data segment.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrelon {

inline constexpr size_t kSearchDtaBytes = 43;     // the DOS disk transfer area of a search
inline constexpr size_t kFcbSize = 37;            // the control block function 29h fills
inline constexpr size_t kPathAreaSize = 128;      // the longest DOS path (79) plus what is appended
inline constexpr size_t kDirectoryAreaSize = 64;  // function 47h's answer, with its zero
inline constexpr size_t kLongPathAreaSize = 261;  // function 7160h's answer, with its zero
// Directory levels below the root a 63-character DOS directory text can hold ("A\B\..."), plus
// the root's own search.
inline constexpr size_t kTreeLevels = 33;

using DtaBytes = std::array<uint8_t, 48>;  // 43 used, kept at paragraph-friendly steps

struct ShellData {
    DtaBytes searchDTA;                              // the directory listing's search
    DtaBytes scanDTA;                                // a second search (Purge, Find)
    std::array<uint8_t, 40> fcb;                     // function 29h's control block
    std::array<char, 16> name;                       // a name passed to function 29h (13 used)
    std::array<char, kPathAreaSize> path;            // a path passed to DOS
    std::array<char, kPathAreaSize> secondPath;      // a second path of the same call (56h)
    std::array<char, kDirectoryAreaSize> directory;  // function 47h's answer
    std::array<char, kPathAreaSize> firstName;       // a command's name buffer (Rename: old)
    std::array<char, kPathAreaSize> secondName;      // a command's second name (Rename: new)
    std::array<char, kPathAreaSize> treeSearchPath;  // the tree scan's search path
    std::array<DtaBytes, kTreeLevels> treeDTAs;      // the tree scan's search of each level
    std::array<char, 264> longPath;                  // function 7160h's answer (261 used)
    std::array<uint8_t, 48> freeSpace;               // function 7303h's record (44 used)
    std::array<uint8_t, 320> findData;               // 714Eh/714Fh's find-data record (318 used)
};

static_assert(sizeof(ShellData::searchDTA) >= kSearchDtaBytes &&
              sizeof(ShellData::fcb) >= kFcbSize);
static_assert(offsetof(ShellData, searchDTA) == 0x0000, "the listing's DTA opens the segment");
static_assert(sizeof(ShellData::longPath) >= kLongPathAreaSize);
static_assert(sizeof(ShellData) == 0x0C00, "the layout moved: check the offsets below");
static_assert(sizeof(ShellData) <= 0x10000, "one segment");

// Offsets in the data segment, for the wrappers and for tests that read the bytes.
namespace shell_data {
inline constexpr uint16_t kSearchDta = offsetof(ShellData, searchDTA);
inline constexpr uint16_t kScanDta = offsetof(ShellData, scanDTA);
inline constexpr uint16_t kFcb = offsetof(ShellData, fcb);
inline constexpr uint16_t kName = offsetof(ShellData, name);
inline constexpr uint16_t kPath = offsetof(ShellData, path);
inline constexpr uint16_t kSecondPath = offsetof(ShellData, secondPath);
inline constexpr uint16_t kDirectory = offsetof(ShellData, directory);
inline constexpr uint16_t kFirstName = offsetof(ShellData, firstName);
inline constexpr uint16_t kSecondName = offsetof(ShellData, secondName);
inline constexpr uint16_t kTreeSearchPath = offsetof(ShellData, treeSearchPath);
inline constexpr uint16_t kTreeDtas = offsetof(ShellData, treeDTAs);
inline constexpr uint16_t kLongPath = offsetof(ShellData, longPath);
inline constexpr uint16_t kFreeSpace = offsetof(ShellData, freeSpace);
inline constexpr uint16_t kFindData = offsetof(ShellData, findData);
inline constexpr uint16_t kSize = sizeof(ShellData);
inline constexpr uint16_t kParagraphs = (kSize + 15) / 16;

constexpr uint16_t TreeDta(size_t level) {
    return static_cast<uint16_t>(kTreeDtas + level * sizeof(DtaBytes));
}

// The copy transfer buffer: its own segment, kParagraphs after the data segment.
inline constexpr uint16_t kCopyBufferBytes = 0x8000;  // 32 KiB
inline constexpr uint16_t kCopyBufferParagraphs = kCopyBufferBytes / 16;
// Paragraphs from the data segment that the shell needs: data, then the copy buffer.
inline constexpr uint16_t kFootprintParagraphs = kParagraphs + kCopyBufferParagraphs;
}  // namespace shell_data

}  // namespace kestrelon
