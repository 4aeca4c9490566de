// The one table that routes a key of the main loop to its command.
#pragma once

#include <cstdint>
#include <span>

#include "screen/keyboard_input.h"

namespace kestrelon {

struct Shell;

// Which half of the key word a row tests.
enum class KeyTest : uint8_t {
    WholeKey,  // the whole key word
    Scan,      // the scan code (high byte)
    Ascii,     // the character (low byte)
    Letter,    // the character with bit 5 cleared, so lower case acts as upper case
};

using CommandRoutine = void (*)(Shell&);

struct DispatchRow {
    KeyTest test;
    uint16_t value;
    CommandRoutine command;
};

// The rows in the order they are tested; the first match acts.
std::span<const DispatchRow> DispatchTable();
// The command of the first row that matches, or null: a key that matches nothing does nothing
// and sounds nothing.
CommandRoutine CommandForKey(Key key);
void DispatchKey(Shell& shell, Key key);

}  // namespace kestrelon
