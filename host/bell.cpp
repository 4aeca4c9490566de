// The terminal bell for the speaker's tones.
#include "host/bell.h"

namespace kestrelon {

namespace {

constexpr char kBellCharacter = '\a';

}  // namespace

void Bell::ToneStarted(uint32_t) {
    if (!held_) {
        Ring();
    }
}

void Bell::Ring() {
    if (sound_ == Sound::Bell) {
        output_.Append(std::string_view(&kBellCharacter, 1));
    }
}

}  // namespace kestrelon
