#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Builds one message in the wire encodings: little-endian ints, one-byte bools, texts as a
// ushort n (UTF-8 byte count + 1, 0 for an empty text) followed by the bytes, text arrays as a
// ushort count followed by the texts.
class NetDataWriter {
  public:
    // Largest UTF-8 byte count a text may have (n must fit in a ushort).
    static constexpr std::size_t MaxTextBytes = 65534;

    void Reset() { data_.clear(); }

    void PutInt(std::int32_t value);
    void PutBool(bool value);
    void PutUShort(std::uint16_t value);

    // Fails (and writes nothing) when the text has more than MaxTextBytes bytes.
    [[nodiscard]] bool PutString(std::string_view text);

    // Writes the count modulo 65,536 and that many elements. Fails (and writes nothing) when
    // one of the written elements is too long.
    template <typename Texts>
    [[nodiscard]] bool PutStringArray(const Texts& texts) {
        const std::size_t mark = data_.size();
        const auto count = static_cast<std::uint16_t>(std::size(texts) % 65536u);
        PutUShort(count);
        std::size_t written = 0;
        for (const auto& text : texts) {
            if (written == count) {
                break;
            }
            if (!PutString(text)) {
                data_.resize(mark);
                return false;
            }
            ++written;
        }
        return true;
    }

    std::span<const std::uint8_t> Data() const { return data_; }
    std::size_t Length() const { return data_.size(); }

  private:
    std::vector<std::uint8_t> data_;
};
