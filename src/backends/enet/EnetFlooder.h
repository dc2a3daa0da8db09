#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A flood of unwanted traffic at an ENet server, for testing that the server stays open to
// legitimate players: random datagrams, and ENet connect requests (as ENet writes them) with a
// wrong key's hash or with no key, each from a fresh connection id. It sends only to loopback
// addresses (127.0.0.0/8), at a set rate, for a bounded time.
class EnetFlooder {
  public:
    struct Settings {
        std::string address = "127.0.0.1";
        int port = 15500;
        int datagramsPerSecond = 20000;
        int sockets = 8;  // source ports the flood comes from
        std::uint64_t seed = 1;
    };
    struct Counts {
        std::uint64_t garbage = 0;
        std::uint64_t wrongKey = 0;
        std::uint64_t noKey = 0;
        std::uint64_t unsent = 0;  // the socket buffer was full
    };

    explicit EnetFlooder(Settings settings);
    ~EnetFlooder();
    EnetFlooder(const EnetFlooder&) = delete;
    EnetFlooder& operator=(const EnetFlooder&) = delete;

    // Opens the sockets. False for a non-loopback address or when a socket cannot be made.
    bool Open();
    // Floods until `duration` has passed or `stop` becomes true.
    void Run(std::chrono::milliseconds duration, const std::atomic<bool>& stop);
    Counts Sent() const { return counts_; }

  private:
    std::vector<std::uint8_t> NextDatagram(int kind);

    Settings settings_;
    std::vector<int> sockets_;
    std::uint64_t state_;
    std::uint32_t connectId_ = 1;
    Counts counts_;
};
