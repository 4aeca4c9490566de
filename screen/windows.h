// Window frames, the main screen's frame and command bar, and the message line on row 24.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/batch_draw.h"
#include "screen/screen_types.h"

namespace kestrelon {

struct Shell;

// Double-line frame on windowRect in attrCurrent; titles at left + 2 of the top and bottom
// edges in attrTitle (attrCurrent on the monochrome set).
void DrawFrame(Shell& shell, std::string_view topTitle, std::string_view bottomTitle);
// A window drawn with the display off: windowRect := rect, filled in attribute (which becomes
// attrCurrent), with its double-line frame and titles (none by default). The window shows when
// the scope ends.
class WindowDraw {
  public:
    WindowDraw(Shell& shell, ScreenRect rect, uint8_t attribute, std::string_view topTitle = "",
               std::string_view bottomTitle = "");

  private:
    BatchDraw batch_;
};
// Single-line divider two rows below the frame's top edge; sets frameInnerWidth.
void DrawFrameDivider(Shell& shell);
// Paint frameInnerWidth cells from pos in attrNormal / attrWindow; attrCurrent is left there.
void MarkRow(Shell& shell, ScreenPos pos);
void UnmarkRow(Shell& shell, ScreenPos pos);

// Background, frame and grid, command bar, status line and the current path on row 1.
void DrawMainFrame(Shell& shell);
// The same with the given path on row 1: the list's own while another drive is current.
void DrawMainFrame(Shell& shell, std::string_view path);
// The command bar on row 22 and the status line.
void DrawCommandBar(Shell& shell);

// Row 24, columns 2..77 blank in attrWindow, then messageText centred on the whole row.
void ShowMessageLine(Shell& shell);
// messageText := the status text; ShowMessageLine.
void ShowStatusLine(Shell& shell);
// messageText := text, cut to the buffer.
void SetMessageText(Shell& shell, std::string_view text);

}  // namespace kestrelon
