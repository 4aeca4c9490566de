// The Time and Date window (F9): the DOS clock's time and date, redrawn when the minute
// changes, and typed entries that set the clock of the DOS model (functions 2Dh and 2Bh).
#pragma once

#include "resident/clock_fields.h"

namespace kestrelon {

struct ScreenContext;
struct Shell;

// The window's fields for one run: the time shown, the time and date entries and what was
// parsed from them.
struct TimeDateFields {
    TimeEntry shownTime{};
    TimeEntry timeEntry{};
    DateEntry dateEntry{};
    ParsedTime time{};
    ParsedDate date{};
};

void TimeDateCommand(Shell& shell);

// The clock's time (2Ch) at row 3, column 54, and its date (2Ah, into dateEntry) at row 4,
// in the colour the cells already have, so the selection bar keeps its colour.
void DisplayTime(ScreenContext& shell, TimeDateFields& fields);
void DisplayDate(ScreenContext& shell, TimeDateFields& fields);
// The template editor on the field, then the parse and the clock set from it.
void EditTime(Shell& shell, TimeDateFields& fields);
void EditDate(Shell& shell, TimeDateFields& fields);

}  // namespace kestrelon
