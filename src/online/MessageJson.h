#pragma once

#include <cstdint>
#include <span>
#include <string>

// A message from the server decoded as one line of JSON: {"tag": "<NetworkTags name>", ...the
// fields by name...}, card identifiers as their CardID texts. `protocol` is the session's (the
// layouts of some tags differ). A message that does not read whole gets "malformed": true; an
// unknown tag only its number. The resume token is a secret and is never written out.
class MessageJson {
  public:
    static std::string Decode(std::span<const std::uint8_t> message, int protocol);
};
