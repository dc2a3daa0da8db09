#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Metrics that any thread may change at once, cheaply (one relaxed atomic operation), and a
// registry that renders them in Prometheus's text exposition format (version 0.0.4).

class Counter {
  public:
    void Increment(std::uint64_t by = 1) { value_.fetch_add(by, std::memory_order_relaxed); }
    std::uint64_t Value() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::uint64_t> value_{0};
};

class Gauge {
  public:
    void Set(std::int64_t value) { value_.store(value, std::memory_order_relaxed); }
    void Add(std::int64_t by) { value_.fetch_add(by, std::memory_order_relaxed); }
    std::int64_t Value() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<std::int64_t> value_{0};
};

// Counts observations into fixed buckets: bucket i holds values up to bounds[i], the last one
// every value above them all.
class Histogram {
  public:
    // `bounds`: finite and strictly increasing (else std::invalid_argument).
    explicit Histogram(std::vector<double> bounds);

    // A NaN is not counted.
    void Observe(double value);

    const std::vector<double>& Bounds() const { return bounds_; }
    // Observations per bucket (not cumulative), the last being above every bound.
    std::vector<std::uint64_t> BucketCounts() const;
    double Sum() const { return sum_.load(std::memory_order_relaxed); }

  private:
    std::vector<double> bounds_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> counts_;
    std::atomic<double> sum_{0.0};
};

// Counters told apart by the value of one label. The counter of a value is made at its first
// use and lives as long as the family: keep the reference to count without a lookup.
class LabelledCounter {
  public:
    Counter& WithLabel(std::string_view value);
    void Increment(std::string_view value) { WithLabel(value).Increment(); }
    // The values and their counts, by value.
    std::vector<std::pair<std::string, std::uint64_t>> Values() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Counter>, std::less<>> counters_;
};

class MetricsRegistry {
  public:
    MetricsRegistry();
    ~MetricsRegistry();
    MetricsRegistry(const MetricsRegistry&) = delete;
    MetricsRegistry& operator=(const MetricsRegistry&) = delete;

    // Names follow Prometheus's rules ([a-zA-Z_:][a-zA-Z0-9_:]*) and are unique in the
    // registry; std::invalid_argument otherwise. The metric lives as long as the registry.
    Counter& AddCounter(const std::string& name, const std::string& help);
    Gauge& AddGauge(const std::string& name, const std::string& help);
    Histogram& AddHistogram(const std::string& name, const std::string& help,
                            std::vector<double> bounds);
    LabelledCounter& AddLabelledCounter(const std::string& name, const std::string& help,
                                        const std::string& label);

    // Every metric in the order it was added: HELP and TYPE lines, then one line per sample.
    std::string Render() const;

  private:
    struct Family;
    Family& Add(const std::string& name, const std::string& help, const char* type);

    std::vector<std::unique_ptr<Family>> families_;
};
