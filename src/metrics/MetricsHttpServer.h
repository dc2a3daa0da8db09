#pragma once

#include <functional>
#include <memory>
#include <string>

// Serves GET /metrics (the text of `metrics`, Prometheus's text format) and GET /health
// ("ok" with 200, or 503 when `healthy` says no) over HTTP, on a thread of its own, with
// cpp-httplib. The callbacks run on that thread.
class MetricsHttpServer {
  public:
    using Render = std::function<std::string()>;
    using Healthy = std::function<bool()>;

    explicit MetricsHttpServer(Render metrics, Healthy healthy = {});
    ~MetricsHttpServer();
    MetricsHttpServer(const MetricsHttpServer&) = delete;
    MetricsHttpServer& operator=(const MetricsHttpServer&) = delete;

    // Listens on `address`:`port` (port 0: a free port) and starts serving; returns the port.
    // Throws std::runtime_error when the address cannot be bound, or when already started.
    int Start(const std::string& address, int port);
    // Stops serving and waits for the thread; Start may not be called again.
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
