// The layout interpreter on any bytes: it stops at what the format does not allow, and it
// writes nothing outside the text page (the BIOS data area aside, where the display state is
// kept).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pc/pc.h"
#include "resident/shell.h"
#include "screen/layout.h"
#include "screen/screen_types.h"

namespace {

constexpr uint16_t kShellData = 0x9000;
constexpr size_t kBiosDataFirst = 0x400;
constexpr size_t kBiosDataEnd = 0x500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kestrelon::Pc pc;
    static kestrelon::Shell shell(pc.machine, kShellData);
    static const bool ready = [] {
        shell.video.videoSegment = pc.Video().VideoSegment();
        return true;
    }();
    (void)ready;
    const std::span<const uint8_t> raw = pc.machine.memory.Raw();
    const std::vector<uint8_t> before(raw.begin(), raw.end());
    kestrelon::DrawLayout(shell, kestrelon::ScreenLayout(data, size));
    const size_t pageFirst = static_cast<size_t>(shell.video.videoSegment) * 16;
    const size_t pageEnd = pageFirst + kestrelon::kTextScreenBytes;
    const auto same = [&](size_t first, size_t end) {
        return std::memcmp(raw.data() + first, before.data() + first, end - first) == 0;
    };
    if (!same(0, kBiosDataFirst) || !same(kBiosDataEnd, pageFirst) || !same(pageEnd, raw.size())) {
        std::abort();
    }
    return 0;
}
