// Window frames, the main screen's frame and command bar, and the message line on row 24.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/batch_draw.h"
#include "screen/screen_types.h"

namespace kestrelon {

struct ScreenContext;

// Double-line frame on windowRect in attrCurrent; titles at left + 2 of the top and bottom
// edges in attrTitle (attrCurrent on the monochrome set).
void DrawFrame(ScreenContext& shell, std::string_view topTitle, std::string_view bottomTitle);
// A window drawn with the display off: windowRect := rect, filled in attribute (which becomes
// attrCurrent), with its double-line frame and titles (none by default). The window shows when
// the scope ends.
class WindowDraw {
  public:
    WindowDraw(ScreenContext& shell, ScreenRect rect, uint8_t attribute,
               std::string_view topTitle = "", std::string_view bottomTitle = "");

  private:
    BatchDraw batch_;
};
// Single-line divider two rows below the frame's top edge; sets frameInnerWidth.
void DrawFrameDivider(ScreenContext& shell);
// Paint frameInnerWidth cells from pos in attrNormal / attrWindow; attrCurrent is left there.
void MarkRow(ScreenContext& shell, ScreenPos pos);
void UnmarkRow(ScreenContext& shell, ScreenPos pos);

// Background, frame and grid, command bar, status line and the path on row 1 (the current
// path, or the list's own while another drive is current).
void DrawMainFrame(ScreenContext& shell, std::string_view path);
// The command bar on row 22 and the status line.
void DrawCommandBar(ScreenContext& shell);

// Row 24, columns 2..77 blank in attrWindow, then messageText centred on the whole row.
void ShowMessageLine(ScreenContext& shell);
// messageText := the status text; ShowMessageLine.
void ShowStatusLine(ScreenContext& shell);
// messageText := text, cut to the buffer.
void SetMessageText(ScreenContext& shell, std::string_view text);

}  // namespace kestrelon
