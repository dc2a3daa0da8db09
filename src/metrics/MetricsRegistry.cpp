/*
 * Keeps named metrics and writes them out as text. The Add methods check the name, create a Family
 * holding one kind of metric, and return a reference through which callers count without touching
 * the registry again. Render walks the families in order and reads the current values while other
 * threads may still be changing them. Values are relaxed atomics, so each number is whole, but
 * different numbers need not come from the same instant.
 */
#include "metrics/MetricsRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <variant>

namespace {

// Compares against ASCII ranges rather than using isalpha, so the result doesn't depend on the
// locale.
bool IsName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':';
    });
}

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// the decimal point is always a dot. NaN and the infinities are handled first because the format
// has its own spellings for them.
std::string Number(double value, std::chars_format format = std::chars_format::general) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    // The longest fixed texts belong to tiny negative values: -5e-324 takes 327 characters. The
    // conversion therefore always fits and ec needs no check.
    char buffer[400];  // a double in fixed notation
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, end);
}

// Label values escape backslash, double quote and newline; HELP texts backslash and newline.
std::string Escape(std::string_view text, bool quotes) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' && quotes) {
            out += "\\\"";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Bounds may be empty, which leaves a single bucket for everything. Equal neighbours are refused
// as well as falling ones, since Observe's binary search needs sorted bounds and a repeated bound
// would give two buckets the same label.
Histogram::Histogram(std::vector<double> bounds) : bounds_(std::move(bounds)) {
    for (std::size_t i = 0; i < bounds_.size(); ++i) {
        if (!std::isfinite(bounds_[i]) || (i > 0 && bounds_[i] <= bounds_[i - 1])) {
            throw std::invalid_argument("histogram bounds must be finite and increasing");
        }
    }
    // One more than the bounds, for values above the last; make_unique starts them all at zero.
    counts_ = std::make_unique<std::atomic<std::uint64_t>[]>(bounds_.size() + 1);
}

void Histogram::Observe(double value) {
    // A NaN would land in the first bucket, as no bound compares less than it, and would turn the
    // sum into NaN for good.
    if (std::isnan(value)) {
        return;
    }
    // Finds the first bound not less than the value, so a value equal to a bound belongs to that
    // bound's bucket. With bounds 1 and 5, the value 1 goes to bucket 0, 3 to bucket 1, and 9 to
    // bucket 2, the extra one.
    const auto bucket = static_cast<std::size_t>(
        std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin());
    counts_[bucket].fetch_add(1, std::memory_order_relaxed);
    sum_.fetch_add(value, std::memory_order_relaxed);
}

std::vector<std::uint64_t> Histogram::BucketCounts() const {
    std::vector<std::uint64_t> counts(bounds_.size() + 1);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        counts[i] = counts_[i].load(std::memory_order_relaxed);
    }
    return counts;
}

// The lock covers only the map. The returned reference stays good after it is released, because
// each counter has its own allocation and entries are never erased.
Counter& LabelledCounter::WithLabel(std::string_view value) {
    std::lock_guard lock(mutex_);
    auto found = counters_.find(value);
    if (found == counters_.end()) {
        found = counters_.emplace(std::string(value), std::make_unique<Counter>()).first;
    }
    return *found->second;
}

// Copies under the lock, so Render can build its text without holding up threads that ask for a
// label.
std::vector<std::pair<std::string, std::uint64_t>> LabelledCounter::Values() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::uint64_t>> values;
    for (const auto& [value, counter] : counters_) {
        values.emplace_back(value, counter->Value());
    }
    return values;
}

// The variant is empty until an Add method emplaces the metric. Counters, gauges and labelled
// counters hold atomics or a mutex and can't be moved, so they are built in place, and the family
// must stay at one address.
struct MetricsRegistry::Family {
    std::string name;
    std::string help;
    const char* type = "";
    std::string label;  // of a labelled counter
    std::variant<std::monostate, Counter, Gauge, std::unique_ptr<Histogram>, LabelledCounter>
        metric;

    void Render(std::string& out) const {
        out += "# HELP " + name + " " + Escape(help, false) + "\n";
        out += "# TYPE " + name + " " + type + "\n";
        if (const auto* counter = std::get_if<Counter>(&metric)) {
            out += name + " " + std::to_string(counter->Value()) + "\n";
        } else if (const auto* gauge = std::get_if<Gauge>(&metric)) {
            out += name + " " + std::to_string(gauge->Value()) + "\n";
        } else if (const auto* family = std::get_if<LabelledCounter>(&metric)) {
            for (const auto& [value, count] : family->Values()) {
                out += name + "{" + label + "=\"" + Escape(value, true) + "\"} " +
                       std::to_string(count) + "\n";
            }
        } else if (const auto* histogram = std::get_if<std::unique_ptr<Histogram>>(&metric)) {
            const Histogram& h = **histogram;
            // Read once, so that the buckets, the +Inf bucket and the count agree.
            const std::vector<std::uint64_t> counts = h.BucketCounts();
            std::uint64_t cumulative = 0;
            for (std::size_t i = 0; i < counts.size(); ++i) {
                // Buckets are stored separately but the format wants running totals: counts 2, 3,
                // 1 with bounds 1 and 5 give 2 for le="1", 5 for le="5", and 6 for both +Inf and
                // the count.
                cumulative += counts[i];
                // Bounds as 0.0005, not 5e-04.
                const std::string le = i < h.Bounds().size()
                                           ? Number(h.Bounds()[i], std::chars_format::fixed)
                                           : "+Inf";
                out += name + "_bucket{le=\"" + le + "\"} " + std::to_string(cumulative) + "\n";
            }
            // The sum is read after the buckets, so it may include an observation that the count
            // doesn't have yet.
            out += name + "_sum " + Number(h.Sum()) + "\n";
            out += name + "_count " + std::to_string(cumulative) + "\n";
        }
    }
};

MetricsRegistry::MetricsRegistry() = default;
MetricsRegistry::~MetricsRegistry() = default;

// Both checks come before the push, so a refused name leaves the registry unchanged. There is no
// lock here or in Render: add the metrics before another thread renders.
MetricsRegistry::Family& MetricsRegistry::Add(const std::string& name, const std::string& help,
                                              const char* type) {
    if (!IsName(name)) {
        throw std::invalid_argument("not a metric name: '" + name + "'");
    }
    for (const auto& family : families_) {
        if (family->name == name) {
            throw std::invalid_argument("metric '" + name + "' exists already");
        }
    }
    // Each family is allocated on its own, so references handed out earlier survive the vector's
    // growth.
    families_.push_back(std::make_unique<Family>());
    Family& family = *families_.back();
    family.name = name;
    family.help = help;
    family.type = type;
    return family;
}

Counter& MetricsRegistry::AddCounter(const std::string& name, const std::string& help) {
    return Add(name, help, "counter").metric.emplace<Counter>();
}

Gauge& MetricsRegistry::AddGauge(const std::string& name, const std::string& help) {
    return Add(name, help, "gauge").metric.emplace<Gauge>();
}

Histogram& MetricsRegistry::AddHistogram(const std::string& name, const std::string& help,
                                         std::vector<double> bounds) {
    // Built before Add, so that bad bounds throw while the name is still free.
    auto histogram = std::make_unique<Histogram>(std::move(bounds));
    Histogram& made = *histogram;
    Add(name, help, "histogram").metric.emplace<std::unique_ptr<Histogram>>(std::move(histogram));
    return made;
}

LabelledCounter& MetricsRegistry::AddLabelledCounter(const std::string& name,
                                                     const std::string& help,
                                                     const std::string& label) {
    // Labels are stricter than metric names: no colon, and the leading double underscore is
    // reserved by Prometheus. Checked before Add for the same reason as the histogram's bounds.
    if (!IsName(label) || label.find(':') != std::string::npos || label.starts_with("__")) {
        throw std::invalid_argument("not a label name: '" + label + "'");
    }
    Family& family = Add(name, help, "counter");
    family.label = label;
    return family.metric.emplace<LabelledCounter>();
}

std::string MetricsRegistry::Render() const {
    std::string out;
    for (const auto& family : families_) {
        family->Render(out);
    }
    return out;
}
