// The template editors: the cursor steps between the template's editable positions, typed
// characters that the variant's filter accepts go into the buffer and onto the screen, and
// stepping back puts the template's own characters back.
#include "screen/template_editor.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "screen/draw_primitives.h"
#include "screen/screen_context.h"
#include "screen/text_routines.h"
#include "screen/tones.h"

namespace kestrelon {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;

// Which positions are editable, and which characters a position accepts.
struct TemplateRules {
    std::function<bool(char templateChar)> editable;
    std::function<bool(char templateChar, uint8_t typed)> accepts;
    TemplateEcho echo = TemplateEcho::Typed;
};

class TemplateEditor {
  public:
    TemplateEditor(ScreenContext& shell, ScreenPos pos, std::string_view templateText,
                   std::span<char> buffer, TemplateRules rules)
        : shell_(shell),
          pos_(pos),
          template_(ZeroTerminated(templateText)),
          buffer_(buffer),
          rules_(std::move(rules)) {
        // Only positions both the template and the buffer hold are edited.
        size_t room = buffer_.empty() ? 0 : buffer_.size() - 1;
        template_ = template_.substr(0, std::min(template_.size(), room));
    }

    Key Run(const WaitRoutine& idle, const WaitRoutine& minute) {
        SetCursorVisible(shell_, CursorVisibility::Shown);
        PutString(shell_, pos_, template_);
        std::optional<size_t> first = FirstEditable();
        index_ = first.value_or(0);
        Key key;
        for (;;) {
            SetCursorPos(shell_, Cell(index_));
            key = WaitKeyIdle(shell_, idle, minute);
            if (IsCursorKey(key, KeyScan::Left) || HasAscii(key, KeyAscii::CtrlH) ||
                HasScan(key, KeyScan::Backspace)) {
                if (first) {
                    StepBack();
                }
            } else if (IsCursorKey(key, KeyScan::Right) || HasAscii(key, KeyAscii::CtrlL)) {
                if (first) {
                    StepForward();
                }
            } else if (HasAscii(key, KeyAscii::Enter) || HasScan(key, KeyScan::Esc)) {
                break;
            } else if (first && rules_.accepts(template_[index_], key.Ascii())) {
                buffer_[index_] = static_cast<char>(key.Ascii());
                char shown = rules_.echo == TemplateEcho::Masked ? kPasswordMask
                                                                 : static_cast<char>(key.Ascii());
                Show(index_, shown);
                StepForward();
            } else {
                StandardTone(shell_);
            }
        }
        shell_.keys.templateKey = key;
        SetCursorVisible(shell_, CursorVisibility::Hidden);
        return key;
    }

  private:
    ScreenPos Cell(size_t index) const {
        return ScreenPos{pos_.row, static_cast<uint8_t>(pos_.column + index)};
    }

    std::optional<size_t> FirstEditable() const {
        for (size_t i = 0; i < template_.size(); ++i) {
            if (rules_.editable(template_[i])) {
                return i;
            }
        }
        return std::nullopt;
    }

    void Show(size_t index, char c) {
        WriteCell(shell_, CellAddress(shell_, Cell(index)), static_cast<uint8_t>(c),
                  shell_.video.attrCurrent);
    }

    void Restore(size_t index) {
        buffer_[index] = template_[index];
        Show(index, template_[index]);
    }

    void StepForward() {
        for (size_t i = index_ + 1; i < template_.size(); ++i) {
            if (rules_.editable(template_[i])) {
                index_ = i;
                return;
            }
        }
    }

    void StepBack() {
        Restore(index_);
        for (size_t i = index_; i-- > 0;) {
            if (rules_.editable(template_[i])) {
                Restore(i);
                index_ = i;
                return;
            }
        }
    }

    ScreenContext& shell_;
    ScreenPos pos_;
    std::string_view template_;
    std::span<char> buffer_;
    TemplateRules rules_;
    size_t index_ = 0;
};

bool Printable(uint8_t c) {
    return c >= kFirstPrintable && c <= kLastPrintable;
}
bool Digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

TemplateRules PlaceholderRules(char placeholder, bool (*filter)(uint8_t), TemplateEcho echo) {
    return TemplateRules{[placeholder](char t) { return t == placeholder; },
                         [filter](char, uint8_t typed) { return filter(typed); }, echo};
}

const TemplateTableEntry* FindEntry(std::span<const TemplateTableEntry> table, char templateChar) {
    for (const TemplateTableEntry& entry : table) {
        if (entry.templateChar == '\0') {
            break;
        }
        if (entry.templateChar == templateChar) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

Key EditTemplatePrintable(ScreenContext& shell, ScreenPos pos, char placeholder,
                          std::string_view templateText, std::span<char> buffer,
                          const WaitRoutine& idle, const WaitRoutine& minute, TemplateEcho echo) {
    return TemplateEditor(shell, pos, templateText, buffer,
                          PlaceholderRules(placeholder, Printable, echo))
        .Run(idle, minute);
}

Key EditTemplateDigits(ScreenContext& shell, ScreenPos pos, char placeholder,
                       std::string_view templateText, std::span<char> buffer,
                       const WaitRoutine& idle, const WaitRoutine& minute) {
    return TemplateEditor(shell, pos, templateText, buffer,
                          PlaceholderRules(placeholder, Digit, TemplateEcho::Typed))
        .Run(idle, minute);
}

Key EditTemplateTable(ScreenContext& shell, ScreenPos pos,
                      std::span<const TemplateTableEntry> table, std::string_view templateText,
                      std::span<char> buffer, const WaitRoutine& idle, const WaitRoutine& minute) {
    TemplateRules rules{[table](char t) { return FindEntry(table, t) != nullptr; },
                        [table](char t, uint8_t typed) {
                            const TemplateTableEntry* entry = FindEntry(table, t);
                            if (entry == nullptr || typed == 0) {
                                return false;
                            }
                            std::string allowed(entry->allowed);
                            const char needle[2] = {static_cast<char>(typed), '\0'};
                            return FindSubstring(allowed.c_str(), 1, needle) != nullptr;
                        },
                        TemplateEcho::Typed};
    return TemplateEditor(shell, pos, templateText, buffer, std::move(rules)).Run(idle, minute);
}

}  // namespace kestrelon
