// A window's own three scheme colours for the run of its command, put back on every way out.
// With the monochrome set nothing is changed.
#pragma once

#include <cstdint>

#include "screen/video_state.h"

namespace kestrelon {

struct WindowScheme {
    uint8_t window;
    uint8_t highlight;
    uint8_t normal;
};

class SchemeScope {
  public:
    SchemeScope(VideoState& video, WindowScheme colours)
        : video_(video), saved_{video.attrWindow, video.attrHighlight, video.attrNormal} {
        if (!video.IsMono()) {
            video.attrWindow = colours.window;
            video.attrHighlight = colours.highlight;
            video.attrNormal = colours.normal;
            video.attrCurrent = colours.window;
        }
    }
    SchemeScope(const SchemeScope&) = delete;
    SchemeScope& operator=(const SchemeScope&) = delete;
    ~SchemeScope() { Restore(); }

    void Restore() {
        video_.attrWindow = saved_.window;
        video_.attrHighlight = saved_.highlight;
        video_.attrNormal = saved_.normal;
    }

  private:
    VideoState& video_;
    WindowScheme saved_;
};

}  // namespace kestrelon
