#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>

// A flood of unwanted traffic at an ENet server, for testing that the server stays open to
// legitimate players. It sends only to loopback addresses (127.0.0.0/8), at a set rate, for a
// bounded time, each connect request (as ENet writes them) from a fresh connection id.
// - Garbage: random datagrams, and connect requests with a wrong key's hash or none, from a
//   few source ports of 127.0.0.1.
// - HalfOpen: connect requests that never asked for a cookie, from many source addresses
//   (127.0.x.y, one socket each): with a made-up cookie, with none, with a real cookie of
//   another address (replayed), and with the key's hash when the flooder knows it (what a
//   protocol-1 client sends).
class EnetFlooder {
  public:
    enum class Mode { Garbage, HalfOpen };
    struct Settings {
        std::string address = "127.0.0.1";
        int port = 15500;
        int datagramsPerSecond = 20000;
        Mode mode = Mode::Garbage;
        int sockets = 8;            // Garbage: source ports the flood comes from
        int sourceAddresses = 400;  // HalfOpen: loopback addresses the flood comes from (1-64516)
        std::optional<std::uint32_t> keyHash;  // HalfOpen
        std::uint64_t seed = 1;
    };
    struct Counts {
        std::uint64_t garbage = 0;
        std::uint64_t wrongKey = 0;
        std::uint64_t noKey = 0;
        std::uint64_t madeUpCookie = 0;
        std::uint64_t replayedCookie = 0;
        std::uint64_t keyHash = 0;
        std::uint64_t unsent = 0;  // the socket buffer was full
    };
    // The source address of the i-th half-open socket: 127.0.x.y with x, y from 1 to 254,
    // never 127.0.0.1.
    static std::string SourceAddress(int index);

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
    std::uint32_t Random();
    std::vector<std::uint8_t> NextDatagram(int kind);
    std::vector<std::uint8_t> NextHalfOpen(int kind);
    bool OpenSocket(const sockaddr_in& to, const std::string& from);
    // A real cookie for the first socket, replayed from all the others.
    std::optional<std::uint32_t> FetchCookie();

    Settings settings_;
    std::vector<int> sockets_;
    std::uint64_t state_;
    std::uint32_t connectId_ = 1;
    std::optional<std::uint32_t> replayed_;
    Counts counts_;
};
