// The terminal's input framed before libtermkey sees it. libtermkey 0.22 crashes or returns
// garbage on some well-formed sequences (a CSI with an intermediate byte or a private marker,
// long parameter lists, large code points), so only the sequences it decodes safely reach it:
// plain keys and CSI key sequences of a few small numbers. Every other control sequence or
// string is taken whole here and reported as an unknown key. Every byte comes out once, in
// order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

struct FramedInput {
    enum class Kind : uint8_t {
        Decode,   // bytes for libtermkey to decode
        Unknown,  // a sequence no key stands for, its bytes exactly
    };
    Kind kind;
    std::string bytes;

    bool operator==(const FramedInput&) const = default;
};

class KeyFramer {
  public:
    // The pieces these bytes complete; the start of an unfinished sequence is kept.
    std::vector<FramedInput> Push(std::string_view bytes);

    // The kept bytes as they stand (the escape timeout has passed): a lone Esc or the start
    // of a key sequence for libtermkey to take as it does, anything else unknown.
    std::vector<FramedInput> Flush();

    // An unfinished sequence is waiting (or being taken): Flush ends it at the timeout.
    bool Holding() const { return state_ != State::Ground; }

  private:
    enum class State : uint8_t { Ground, Escape, Csi, LinuxKey, Ss3, String, Mouse };

    using Out = std::vector<FramedInput>;
    struct Transition;
    struct Tables;

    static const Transition& TransitionOf(State state, unsigned char byte);
    void Take(unsigned char byte, Out& out);
    void Decode(std::string_view bytes, Out& out);
    void Unknown(std::string_view bytes, Out& out);

    // The actions of the transitions.
    void Print(unsigned char byte, Out& out);
    void Introduce(unsigned char byte, Out& out);
    void Start(unsigned char byte, Out& out);
    void Keep(unsigned char byte, Out& out);
    void AltPrefix(unsigned char byte, Out& out);
    void KeepCsiByte(unsigned char byte, Out& out);
    void OpenLinuxKey(unsigned char byte, Out& out);
    void EndCsi(unsigned char byte, Out& out);
    void EndKey(unsigned char byte, Out& out);
    void AbandonKey(unsigned char byte, Out& out);
    void KeepStringByte(unsigned char byte, Out& out);
    void Backslash(unsigned char byte, Out& out);
    void EndString(unsigned char byte, Out& out);
    void KeepMouseByte(unsigned char byte, Out& out);

    State state_ = State::Ground;
    std::string kept_;        // the unfinished sequence
    bool continued_ = false;  // kept_ continues a long string already partly reported
    int utf8Needed_ = 0;      // continuation bytes the current UTF-8 character still needs
};

}  // namespace kestrelon
