// A whole screen or window drawn with the display off: the scope switches the display off and
// sets batchDraw, so that the rectangle fills inside leave the display alone, and on leaving
// clears batchDraw and switches the display on again. When the scope is left by a program's
// end unwinding, it clears batchDraw and touches no port.
#pragma once

namespace kestrelon {

struct ScreenContext;

class BatchDraw {
  public:
    explicit BatchDraw(ScreenContext& shell);
    BatchDraw(const BatchDraw&) = delete;
    BatchDraw& operator=(const BatchDraw&) = delete;
    ~BatchDraw();

  private:
    ScreenContext& shell_;
    int exceptionsAtOpen_;
};

}  // namespace kestrelon
