/*
 * Appends to one growing byte buffer, lowest byte first, so the order of the Put calls is the
 * order of the fields on the wire.
 */
#include "protocol/NetDataWriter.h"

void NetDataWriter::PutInt(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        data_.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFFu));
    }
}

void NetDataWriter::PutBool(bool value) {
    data_.push_back(value ? 1 : 0);
}

void NetDataWriter::PutUShort(std::uint16_t value) {
    data_.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    data_.push_back(static_cast<std::uint8_t>(value >> 8));
}

bool NetDataWriter::PutString(std::string_view text) {
    if (text.size() > MaxTextBytes) {
        return false;
    }
    if (text.empty()) {
        PutUShort(0);
        return true;
    }
    // The extra one keeps n = 0 for the empty text: "abc" is written as 4, 0 and its three bytes.
    PutUShort(static_cast<std::uint16_t>(text.size() + 1));
    data_.insert(data_.end(), text.begin(), text.end());
    return true;
}
