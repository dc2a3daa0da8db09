#pragma once

#include <memory>

#include "platform/NetworkEndpoint.h"

// An in-process network with no sockets: hosts and client endpoints made by the same
// LoopbackNetwork talk through in-memory queues. Delivery is immediate, reliable and ordered;
// events wait in the receiver's queue until its next Poll, so tests are deterministic. Hosts
// check the connection key, the peer limit and the packet size like the real transport.
class LoopbackNetwork {
  public:
    LoopbackNetwork();
    ~LoopbackNetwork();

    std::unique_ptr<NetworkHost> CreateHost();
    std::unique_ptr<NetworkEndpoint> CreateClient();

    struct Hub;

  private:
    std::shared_ptr<Hub> hub_;
};
