// The password lock (F7): a password typed on the prompt line, then the whole screen behind
// the lock pattern until the same password is typed again in its box.
#pragma once

namespace kestrelon {

struct ScreenContext;

void PasswordLock(ScreenContext& shell);
// The bars, dots and the box of the lock screen; windowRect is left on the box.
void DrawLockScreen(ScreenContext& shell);

}  // namespace kestrelon
