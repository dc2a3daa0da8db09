/*
 * Decodes a message front to back: each getter obtains its bytes through Take, which alone
 * advances the position and checks the bounds. A failure sticks, so a caller can read several
 * fields and check Failed once at the end.
 */
#include "protocol/NetDataReader.h"

bool NetDataReader::Take(std::size_t count, const std::uint8_t*& bytes) {
    // position_ never exceeds the size, so the subtraction cannot wrap, whereas position_ + count
    // could. With 10 bytes and position 8, a count of 4 fails because 4 > 2.
    if (failed_ || count > data_.size() - position_) {
        failed_ = true;
        return false;
    }
    bytes = data_.data() + position_;
    position_ += count;
    return true;
}

std::int32_t NetDataReader::GetInt() {
    const std::uint8_t* b = nullptr;
    if (!Take(4, b)) {
        return 0;
    }
    // Lowest byte first: 01 02 00 00 gives 1 + 2 * 256 = 513.
    const std::uint32_t bits =
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return static_cast<std::int32_t>(bits);
}

bool NetDataReader::GetBool() {
    const std::uint8_t* b = nullptr;
    return Take(1, b) && b[0] == 1;
}

std::uint16_t NetDataReader::GetUShort() {
    const std::uint8_t* b = nullptr;
    if (!Take(2, b)) {
        return 0;
    }
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::string NetDataReader::GetString() {
    // The prefix is the byte length plus one: 3 announces two bytes, while 0 and 1 both give an
    // empty text.
    const std::uint16_t n = GetUShort();
    if (failed_ || n == 0) {
        return {};
    }
    const std::uint8_t* b = nullptr;
    if (!Take(static_cast<std::size_t>(n) - 1, b)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n) - 1);
}

std::vector<std::string> NetDataReader::GetStringArray() {
    const std::uint16_t count = GetUShort();
    if (failed_) {
        return {};
    }
    if (static_cast<std::size_t>(count) * 2 > AvailableBytes()) {
        failed_ = true;
        return {};
    }
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        texts.push_back(GetString());
        if (failed_) {
            return {};
        }
    }
    return texts;
}
