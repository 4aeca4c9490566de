// UTF-8 lead bytes as the terminal libraries read them.
#pragma once

namespace kestrelon {

// How many continuation bytes a UTF-8 lead byte announces, in the old forms of up to six bytes
// that libtermkey and libvterm still read; 0 for any other byte.
constexpr int ContinuationsAfter(unsigned char byte) {
    if (byte >= 0xC0 && byte <= 0xDF) {
        return 1;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 2;
    }
    if (byte >= 0xF0 && byte <= 0xF7) {
        return 3;
    }
    if (byte >= 0xF8 && byte <= 0xFB) {
        return 4;
    }
    if (byte >= 0xFC && byte <= 0xFD) {
        return 5;
    }
    return 0;
}

}  // namespace kestrelon
