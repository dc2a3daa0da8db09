// Fuzzes NetDataReader: the input's first bytes choose a sequence of typed reads over the rest.
// Any read past the end must fail safely; a sanitizer catches out-of-bounds access.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "protocol/NetDataReader.h"
#include "protocol/NetDataWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t plan = data[0] % 8 + 1;
    if (size < plan) {
        return 0;
    }
    NetDataReader reader(std::span<const std::uint8_t>(data + plan, size - plan));
    std::size_t previous = reader.AvailableBytes();
    for (std::size_t i = 0; i < plan * 4; ++i) {
        const std::uint8_t op = (data[i % plan] >> ((i / plan) * 2)) & 3;
        switch (op) {
            case 0:
                reader.GetInt();
                break;
            case 1:
                reader.GetBool();
                break;
            case 2: {
                const std::string text = reader.GetString();
                NetDataWriter writer;
                if (!writer.PutString(text)) {
                    std::abort();  // a text that was read always fits
                }
                break;
            }
            default: {
                const auto texts = reader.GetStringArray();
                if (texts.size() > 65535) {
                    std::abort();
                }
                break;
            }
        }
        const std::size_t now = reader.AvailableBytes();
        if (now > previous || (reader.Failed() && now != 0)) {
            std::abort();
        }
        previous = now;
    }
    return 0;
}
