#include "platform/memory.h"

#include <cstring>

namespace kestrelon {

bool Memory::InOnePiece(FarPtr at, size_t count) const {
    return count > 0 && at.offset + count <= 0x10000 && at.Linear() + count <= kMemorySize;
}

void Memory::ReadBlock(FarPtr from, std::span<uint8_t> into) const {
    if (InOnePiece(from, into.size())) {
        std::memcpy(into.data(), bytes_.get() + from.Linear(), into.size());
        return;
    }
    for (size_t i = 0; i < into.size(); ++i) {
        into[i] = Read8(from + static_cast<uint16_t>(i));
    }
}

void Memory::WriteBlock(FarPtr to, std::span<const uint8_t> from) {
    if (InOnePiece(to, from.size())) {
        std::memcpy(bytes_.get() + to.Linear(), from.data(), from.size());
        return;
    }
    for (size_t i = 0; i < from.size(); ++i) {
        Write8(to + static_cast<uint16_t>(i), from[i]);
    }
}

std::string Memory::ReadString(FarPtr from, size_t maxLength) const {
    if (InOnePiece(from, maxLength)) {
        const char* start = reinterpret_cast<const char*>(bytes_.get() + from.Linear());
        const auto* end = static_cast<const char*>(std::memchr(start, 0, maxLength));
        return std::string(start, end == nullptr ? start + maxLength : end);
    }
    std::string text;
    for (size_t i = 0; i < maxLength; ++i) {
        uint8_t byte = Read8(from + static_cast<uint16_t>(i));
        if (byte == 0) {
            break;
        }
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

void Memory::WriteString(FarPtr to, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        Write8(to + static_cast<uint16_t>(i), static_cast<uint8_t>(text[i]));
    }
    Write8(to + static_cast<uint16_t>(text.size()), 0);
}

}  // namespace kestrelon
