#include "metrics/MetricsHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";
constexpr std::size_t kThreads = 2;
constexpr time_t kTimeoutSeconds = 5;

}  // namespace

struct MetricsHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    bool started = false;
};

MetricsHttpServer::MetricsHttpServer(Render metrics, Healthy healthy)
    : impl_(std::make_unique<Impl>()) {
    httplib::Server& server = impl_->server;
    // A scrape endpoint: two threads, short timeouts, no request bodies.
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server.set_read_timeout(kTimeoutSeconds, 0);
    server.set_write_timeout(kTimeoutSeconds, 0);
    server.set_payload_max_length(0);
    // httplib's default adds SO_REUSEPORT, with which a second process on the same port would
    // silently answer half the scrapes: a taken port must be an error.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.Get("/metrics",
               [metrics = std::move(metrics)](const httplib::Request&, httplib::Response& res) {
                   res.set_content(metrics(), kMetricsType);
               });
    server.Get("/health",
               [healthy = std::move(healthy)](const httplib::Request&, httplib::Response& res) {
                   const bool ok = !healthy || healthy();
                   res.status = ok ? 200 : 503;
                   res.set_content(ok ? "ok\n" : "unavailable\n", "text/plain; charset=utf-8");
               });
}

MetricsHttpServer::~MetricsHttpServer() {
    Stop();
}

int MetricsHttpServer::Start(const std::string& address, int port) {
    if (impl_->started) {
        throw std::runtime_error("the metrics server was started already");
    }
    httplib::Server& server = impl_->server;
    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port(address);
    } else if (!server.bind_to_port(address, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        throw std::runtime_error("cannot listen for metrics on " + address + ":" +
                                 std::to_string(port));
    }
    impl_->started = true;
    impl_->thread = std::thread([&server] { server.listen_after_bind(); });
    // A stop before the loop runs would be missed, and the thread never end.
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bound;
}

void MetricsHttpServer::Stop() {
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}
