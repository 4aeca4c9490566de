// New names checked before they reach DOS.
#include "commands/dos_name_rules.h"

namespace kestrelon {
namespace {

constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]| .";
constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

bool ValidPart(std::string_view part, size_t longest) {
    if (part.size() > longest) {
        return false;
    }
    for (char c : part) {
        if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsValidDosName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    return !base.empty() && ValidPart(base, kBaseLength) && ValidPart(extension, kExtensionLength);
}

std::string_view LastPathName(std::string_view path) {
    size_t cut = path.find_last_of(":\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace kestrelon
