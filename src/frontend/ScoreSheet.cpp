/*
 * Turns the rounds of a match into JSON text and back, and keeps that text under one key of the
 * preference store. Append loads the whole list, adds a row, trims it and writes everything back,
 * so the stored text passes Parse's checks before each rewrite and a row that Parse rejects is
 * gone after the next Append. The names KindName writes have to be the ones KindOf reads.
 */
#include "frontend/ScoreSheet.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/PreferenceStore.h"

using nlohmann::json;

namespace {

// Longer text than kMaxRows rows could need is not parsed.
constexpr std::size_t kMaxText = 16 * 1024;

std::string_view KindName(CloseKind kind) {
    switch (kind) {
        case CloseKind::menosdiez:
            return "menosdiez";
        case CloseKind::runcolor:
            return "runcolor";
        case CloseKind::knock:
            break;
    }
    return "knock";
}

std::optional<CloseKind> KindOf(const std::string& name) {
    if (name == "knock") {
        return CloseKind::knock;
    }
    if (name == "menosdiez") {
        return CloseKind::menosdiez;
    }
    if (name == "runcolor") {
        return CloseKind::runcolor;
    }
    return std::nullopt;
}

// Gives nothing for a missing key, for a number stored as a float such as 5.0, or for 1001. The
// range is checked on the wide type, before the cast to int.
std::optional<int> SmallInt(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const auto v = it->get<long long>();
    if (v < -1000 || v > 1000) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

}  // namespace

std::vector<ScoreSheet::Row> ScoreSheet::Parse(std::string_view text) {
    std::vector<Row> rows;
    if (text.size() > kMaxText) {
        return rows;
    }
    // The false argument turns exceptions off: broken text gives a discarded value, which is not
    // an array, so it ends in the empty return below.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_array()) {
        return rows;
    }
    for (const json& item : doc) {
        if (!item.is_object()) {
            continue;
        }
        const auto p = SmallInt(item, "player");
        const auto c = SmallInt(item, "cpu");
        const auto by = item.find("closer");
        const auto kind = item.find("close");
        if (!p || !c || by == item.end() || !by->is_string() || kind == item.end() ||
            !kind->is_string()) {
            continue;
        }
        const auto k = KindOf(kind->get<std::string>());
        const std::string closer = by->get<std::string>();
        if (!k || (closer != "player" && closer != "cpu")) {
            continue;
        }
        rows.push_back({*p, *c, closer == "player", *k});
    }
    // The newest rows are last, so the surplus goes from the front: of 103 rows the first 3 are
    // dropped.
    if (rows.size() > kMaxRows) {
        rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(kMaxRows));
    }
    return rows;
}

std::string ScoreSheet::Serialize(const std::vector<Row>& rows) {
    json doc = json::array();
    for (const Row& r : rows) {
        doc.push_back({{"player", r.playerPoints},
                       {"cpu", r.cpuPoints},
                       {"closer", r.playerClosed ? "player" : "cpu"},
                       {"close", KindName(r.kind)}});
    }
    return doc.dump();
}

std::vector<ScoreSheet::Row> ScoreSheet::Load(const PreferenceStore& store) {
    return Parse(store.GetString(kKey, "[]"));
}

void ScoreSheet::Append(PreferenceStore& store, const Row& row) {
    std::vector<Row> rows = Load(store);
    rows.push_back(row);
    // One erase is enough, because Load returns at most kMaxRows rows and one was added.
    if (rows.size() > kMaxRows) {
        rows.erase(rows.begin());
    }
    store.SetString(kKey, Serialize(rows));
    store.Save();
}

void ScoreSheet::Clear(PreferenceStore& store) {
    store.SetString(kKey, "[]");
    store.Save();
}
