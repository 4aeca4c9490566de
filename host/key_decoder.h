// The terminal's input bytes decoded into keys (through libtermkey): for each key the exact
// bytes it took, to pass on unchanged, and the PC keystroke it stands for. Bytes in, keys
// out; the caller owns the clock and asks for the escape timeout.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_framer.h"
#include "host/pc_keystroke.h"

struct TermKey;

namespace kestrelon {

struct DecodedKey {
    std::string bytes;                     // the input bytes of this key, exactly
    std::optional<PcKeystroke> keystroke;  // none for keys a PC keyboard does not have

    bool operator==(const DecodedKey&) const = default;
};

class KeyDecoder {
  public:
    // How long a lone Esc (or any incomplete sequence) waits for the rest of a sequence.
    static constexpr std::chrono::milliseconds kEscapeTimeout{50};

    // A decoder for the key sequences of a terminal type (the TERM name); nothing if
    // libtermkey cannot start.
    static std::optional<KeyDecoder> Create(const std::string& terminalName);

    KeyDecoder(KeyDecoder&&) noexcept;
    KeyDecoder& operator=(KeyDecoder&&) noexcept;
    ~KeyDecoder();

    // The keys these bytes complete. Bytes of an unfinished sequence are kept for later.
    std::vector<DecodedKey> Push(std::string_view bytes);

    // How long to wait for more input before Flush: the escape timeout while bytes of an
    // unfinished sequence wait, nothing otherwise.
    std::optional<std::chrono::milliseconds> NextTimeout() const;

    // Takes the waiting bytes as they are (a lone ESC becomes Esc).
    std::vector<DecodedKey> Flush();

  private:
    struct TermKeyDeleter {
        void operator()(TermKey* termKey) const;
    };
    enum class Wait : uint8_t { ForMore, No };

    KeyDecoder(std::string terminalName, TermKey* termKey);
    std::vector<DecodedKey> Take(const std::vector<FramedInput>& pieces);
    void Feed(std::string_view bytes, std::vector<DecodedKey>& keys);
    void Drain(std::vector<DecodedKey>& keys);
    std::optional<DecodedKey> Next(Wait wait);

    std::string terminalName_;
    std::unique_ptr<TermKey, TermKeyDeleter> termKey_;
    KeyFramer framer_;     // what libtermkey is given, and the sequences kept from it
    std::string held_;     // bytes handed to libtermkey and not yet reported with a key
    size_t deferred_ = 0;  // bytes of the last key that libtermkey drops on its next call
};

}  // namespace kestrelon
