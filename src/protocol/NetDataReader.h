#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads one message in the wire encodings (see NetDataWriter). Every read is bounds-checked:
// a read past the end of the data sets the failed flag, consumes nothing more and returns
// 0, false or an empty text; once failed, every later read fails too.
class NetDataReader {
  public:
    NetDataReader() = default;
    explicit NetDataReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::int32_t GetInt();
    // 1 is true, every other byte value false.
    bool GetBool();
    std::uint16_t GetUShort();
    std::string GetString();
    // Fails without allocating when the count cannot fit in the bytes left (each text takes
    // at least two bytes).
    std::vector<std::string> GetStringArray();

    std::size_t AvailableBytes() const { return failed_ ? 0 : data_.size() - position_; }
    bool EndOfData() const { return AvailableBytes() == 0; }
    bool Failed() const { return failed_; }

  private:
    bool Take(std::size_t count, const std::uint8_t*& bytes);

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    bool failed_ = false;
};
