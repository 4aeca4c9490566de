// The program's calls of DOS 7's long-name search: Find First (714Eh), Find Next (714Fh) and
// Find Close (71A1h). The find-data record lies in the shell's data segment and its times are
// asked in DOS's format. Where DTA searches give a size clamped at FFFFFFFFh, this record
// carries all 64 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/services/services.h"

namespace kestrelon {

struct LongFoundFile {
    uint8_t attributes = 0;
    uint16_t time = 0;  // DOS packed time and date of the last write
    uint16_t date = 0;
    uint64_t size = 0;
    std::string longName;
    std::string shortName;  // the 8.3 name: the long name itself where the record has none
};

struct LongSearchStart {
    uint16_t handle = 0;
    LongFoundFile file;
};

// 714Eh: `allowed` as 4Eh's search attribute, every bit of `required` wanted in each entry.
// InvalidFunction on a DOS without long names (AX = 7100h). A started search must be closed.
DosResult<LongSearchStart> DosLongFindFirst(const Services& services, std::string_view spec,
                                            uint8_t allowed, uint8_t required = 0);
// 714Fh: NoMoreFiles at the end.
DosResult<LongFoundFile> DosLongFindNext(const Services& services, uint16_t handle);
// 71A1h.
DosResult<void> DosLongFindClose(const Services& services, uint16_t handle);

// The real size of one file (hidden and system ones too), from a long-name search on its own
// name, closed again at once.
DosResult<uint64_t> DosFileSize(const Services& services, std::string_view path);

}  // namespace kestrelon
