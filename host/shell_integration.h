// What a shell tells its terminal about itself, read from the child's output: OSC 133 prompt
// marks (A prompt start, B input start, C command output start, D command end) and OSC 7
// directory reports ("file://host/path"). With what was typed since, it says whether the shell
// sits at an empty prompt. Shells that send no marks are judged by the typing alone: nothing
// typed since the last Enter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

enum class ShellPrompt : uint8_t {
    EmptyPrompt,  // the shell waits at its prompt and nothing has been typed
    Typed,        // something has been typed on the line
    CommandRuns,  // the marks say a command runs (after C, before the next prompt)
};

class ShellIntegration {
  public:
    // The child's output. Sequences split between writes are joined.
    void Output(std::string_view bytes);
    // The bytes passed to the child as typed input.
    void Input(std::string_view bytes);

    ShellPrompt Prompt() const;
    // Whether the shell has sent prompt marks at all.
    bool HasMarks() const { return marks_; }
    // The last directory the shell reported, decoded.
    const std::optional<std::string>& ReportedDirectory() const { return directory_; }

  private:
    enum class Scan : uint8_t { Text, Escape, Osc, OscEscape };
    enum class Mark : uint8_t { None, Prompt, Input, Command, Done };

    void OnOsc(std::string_view text);

    Scan scan_ = Scan::Text;
    std::string osc_;
    bool oscOverflow_ = false;
    bool marks_ = false;
    Mark mark_ = Mark::None;
    bool typed_ = false;
    std::optional<std::string> directory_;
};

// The path of an OSC 7 report ("file://host/dir%20name" gives "/dir name"); nothing for a
// report that is not a file URL with an absolute path.
std::optional<std::string> DirectoryOfReport(std::string_view report);

}  // namespace kestrelon
