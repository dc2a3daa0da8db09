// The server's metrics in Prometheus's text format, fetched over HTTP as a scraper would.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "metrics/MetricsHttpServer.h"
#include "metrics/ServerMetrics.h"

namespace {

// The samples of an exposition by "name{labels}", checking the form of every line: HELP and
// TYPE before a family's first sample, and each sample a name, optional labels and a number.
std::map<std::string, double> ParseExposition(const std::string& text) {
    // Group 1 is the name, group 2 the optional braces, group 3 the value. The pattern allows a
    // single label, and regex_match must cover the whole line, so a second label or a trailing
    // timestamp counts as a malformed line.
    static const std::regex sample(
        R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\]|\\.)*"\})? (\S+))");
    std::map<std::string, double> samples;
    std::map<std::string, std::string> types;
    // Name from the latest HELP line; a TYPE line has to name the same family.
    std::string helped;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (line.rfind("# HELP ", 0) == 0) {
            // The prefix is seven characters long, so the name starts at index 7 and runs to the
            // next space. In "# HELP a_total x" that space is at 14, giving 14 - 7 = 7 characters,
            // "a_total".
            helped = line.substr(7, line.find(' ', 7) - 7);
        } else if (line.rfind("# TYPE ", 0) == 0) {
            const std::string name = line.substr(7, line.find(' ', 7) - 7);
            EXPECT_EQ(name, helped) << "TYPE without HELP: " << line;
            types[name] = line.substr(line.rfind(' ') + 1);
        } else if (std::regex_match(line, m, sample)) {
            const std::string name = m[1];
            // A histogram's samples carry a suffix such as _bucket, _sum or _count, so their names
            // are not in types themselves. They are accepted when they start with a histogram
            // family's name and an underscore.
            const bool known =
                types.count(name) > 0 ||
                std::any_of(types.begin(), types.end(), [&](const auto& t) {
                    return t.second == "histogram" && name.rfind(t.first + "_", 0) == 0;
                });
            EXPECT_TRUE(known) << "sample before its TYPE: " << line;
            // The key is the name followed by its braces exactly as rendered, or the bare name
            // without labels. A repeated series overwrites the earlier value, and a value that
            // stod cannot convert throws and so fails the test.
            samples[name + m[2].str()] = m[3] == "+Inf" ? INFINITY : std::stod(m[3]);
        } else {
            ADD_FAILURE() << "not a line of the format: '" << line << "'";
        }
    }
    // getline also accepts a last line without a newline, so the ending is checked separately. An
    // empty text passes.
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return samples;
}

TEST(ServerMetrics, RendersEveryMetricTheServerReports) {
    ServerMetrics metrics;
    metrics.matchesRunning.Set(3);
    metrics.playersWaiting.Add(2);
    metrics.playersWaiting.Add(-1);
    // 41 plus the default step of 1 gives the 42 expected below.
    metrics.movesRelayed.Increment(41);
    metrics.movesRelayed.Increment();
    metrics.refusals.Increment("bad key");
    metrics.refusals.Increment("bad key");
    // Quote, backslash and newline must come out escaped. A raw newline would split the sample
    // over two lines, and the parser would reject both.
    metrics.refusals.Increment("rate \"limit\"\\\n");
    metrics.databaseQueueDepth.Set(7);
    for (double seconds : {0.0002, 0.0002, 0.003, 0.7, 5.0}) {
        metrics.relayLatency.Observe(seconds);
    }
    // Lookups use at(), which throws for an absent series, so a missing metric fails the test
    // instead of reading as 0.
    const auto s = ParseExposition(metrics.Render());
    EXPECT_EQ(s.at("tolvena_matches_running"), 3);
    EXPECT_EQ(s.at("tolvena_players_waiting"), 1);
    EXPECT_EQ(s.at("tolvena_moves_relayed_total"), 42);
    EXPECT_EQ(s.at("tolvena_refusals_total{reason=\"bad key\"}"), 2);
    EXPECT_EQ(s.at(R"(tolvena_refusals_total{reason="rate \"limit\"\\\n"})"), 1);
    EXPECT_EQ(s.at("tolvena_database_queue_depth"), 7);
    // Cumulative buckets with le labels, +Inf equal to the count.
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"0.0001\"}"), 0);
    // Each bucket also counts those below it: two of 0.0002 make 2, 0.003 makes 3 by 0.005,
    // nothing is added up to 0.5, 0.7 makes 4 at 1, and 5.0 brings +Inf to 5.
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"0.00025\"}"), 2);
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"0.005\"}"), 3);
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"0.5\"}"), 3);
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"1\"}"), 4);
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"+Inf\"}"), 5);
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_count"), 5);
    // 2 * 0.0002 + 0.003 + 0.7 + 5.0 = 5.7034, compared with a tolerance because the sum is
    // floating point.
    EXPECT_NEAR(s.at("tolvena_relay_latency_seconds_sum"), 5.7034, 1e-9);
    // ParseExposition doesn't return the types, so these are looked up in the text itself.
    const std::string text = metrics.Render();
    EXPECT_NE(text.find("# TYPE tolvena_relay_latency_seconds histogram\n"), std::string::npos);
    EXPECT_NE(text.find("# TYPE tolvena_refusals_total counter\n"), std::string::npos);
    EXPECT_NE(text.find("# TYPE tolvena_matches_running gauge\n"), std::string::npos);
}

TEST(MetricsRegistry, BucketBoundsAreInclusiveAndNaNIsIgnored) {
    Histogram histogram({1, 2});
    for (double v : {1.0, 2.0, 2.5, std::numeric_limits<double>::quiet_NaN()}) {
        histogram.Observe(v);
    }
    // These counts are per bucket, not cumulative as in the rendered text: 1.0 falls in the first,
    // 2.0 in the second, and 2.5 in the extra one above the last bound. A NaN let through would
    // also turn the sum into NaN, which equals nothing.
    EXPECT_EQ(histogram.BucketCounts(), (std::vector<std::uint64_t>{1, 1, 1}));
    EXPECT_EQ(histogram.Sum(), 5.5);
}

TEST(MetricsRegistry, RefusesBadNamesAndBounds) {
    MetricsRegistry registry;
    registry.AddCounter("good_total", "x");
    // A name is taken across all kinds of metric: a gauge can't reuse a counter's.
    EXPECT_THROW(registry.AddGauge("good_total", "again"), std::invalid_argument);
    for (const char* name : {"", "9lives", "with space", "dash-ed", "quote\""}) {
        EXPECT_THROW(registry.AddCounter(name, "x"), std::invalid_argument) << name;
    }
    // Prometheus reserves label names that begin with two underscores for its own use.
    EXPECT_THROW(registry.AddLabelledCounter("a_total", "x", "__reserved"), std::invalid_argument);
    EXPECT_THROW(registry.AddLabelledCounter("b_total", "x", "bad label"), std::invalid_argument);
    // Bounds must rise strictly and be finite: an equal pair, a falling pair and an explicit
    // infinity are each refused. The +Inf bucket appears in the output without being listed.
    EXPECT_THROW(registry.AddHistogram("h", "x", {1, 1}), std::invalid_argument);
    EXPECT_THROW(registry.AddHistogram("h2", "x", {2, 1}), std::invalid_argument);
    EXPECT_THROW(registry.AddHistogram("h3", "x", {1, INFINITY}), std::invalid_argument);
}

TEST(MetricsRegistry, CountsFromManyThreadsAtOnce) {
    ServerMetrics metrics;
    constexpr int kThreads = 8;
    constexpr int kEach = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&metrics, t] {
            // Four threads share each label, so the increments of one labelled counter compete
            // too, not just those of the unlabelled metrics. The index t is captured by value
            // because the loop goes on changing it.
            Counter& mine = metrics.refusals.WithLabel(t % 2 == 0 ? "even" : "odd");
            for (int i = 0; i < kEach; ++i) {
                metrics.movesRelayed.Increment();
                metrics.matchesRunning.Add(1);
                metrics.relayLatency.Observe(0.001);
                mine.Increment();
            }
        });
    }
    // The exact totals below hold only once every thread has finished.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(metrics.movesRelayed.Value(), std::uint64_t{kThreads * kEach});
    EXPECT_EQ(metrics.matchesRunning.Value(), kThreads * kEach);
    const auto s = ParseExposition(metrics.Render());
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_count"), kThreads * kEach);
    // Evaluated left to right: 8 / 2 * 20000 = 80000, the share of the four odd threads.
    EXPECT_EQ(s.at("tolvena_refusals_total{reason=\"odd\"}"), kThreads / 2 * kEach);
    // The expected sum is 160; the tolerance absorbs the rounding of 160000 additions.
    EXPECT_NEAR(s.at("tolvena_relay_latency_seconds_sum"), kThreads * kEach * 0.001, 1e-6);
}

TEST(MetricsHttpServer, ServesMetricsAndHealthOverHttp) {
    ServerMetrics metrics;
    metrics.movesRelayed.Increment(5);
    metrics.relayLatency.Observe(0.002);
    // Atomic because the test changes it while the server, answering requests on another thread,
    // may read it.
    std::atomic<bool> healthy{true};
    MetricsHttpServer server([&metrics] { return metrics.Render(); },
                             [&healthy] { return healthy.load(); });
    // Port 0 lets the system choose a free port, and Start returns the one chosen, so the test
    // doesn't depend on a fixed port being free.
    const int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    // The timeouts turn a server that doesn't answer into a failed request instead of a hanging
    // test.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);

    auto res = client.Get("/metrics");
    // The result holds no response when the request itself failed, so it is tested before each use
    // of the arrow.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    auto s = ParseExposition(res->body);
    EXPECT_EQ(s.at("tolvena_moves_relayed_total"), 5);
    EXPECT_EQ(s.at("tolvena_relay_latency_seconds_bucket{le=\"+Inf\"}"), 1);
    // Each scrape shows the values of the moment.
    metrics.movesRelayed.Increment();
    res = client.Get("/metrics");
    ASSERT_TRUE(res);
    EXPECT_EQ(ParseExposition(res->body).at("tolvena_moves_relayed_total"), 6);

    res = client.Get("/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "ok\n");
    healthy = false;
    res = client.Get("/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);

    res = client.Get("/elsewhere");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    res = client.Post("/metrics", "x", "text/plain");
    ASSERT_TRUE(res);
    // Only success is ruled out; which error status a POST gets is left open.
    EXPECT_NE(res->status, 200);
    server.Stop();
    // A new client has no earlier connection to reuse, so this request must connect afresh, and it
    // gets no response once the server has stopped.
    EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/health"));
}

TEST(MetricsHttpServer, ATakenPortIsAnError) {
    MetricsHttpServer first([] { return std::string(); });
    const int port = first.Start("127.0.0.1", 0);
    MetricsHttpServer second([] { return std::string(); });
    EXPECT_THROW(second.Start("127.0.0.1", port), std::runtime_error);
    // The port asked for is free this time; the error comes from starting a server that is already
    // running.
    EXPECT_THROW(first.Start("127.0.0.1", 0), std::runtime_error);
}

}  // namespace
