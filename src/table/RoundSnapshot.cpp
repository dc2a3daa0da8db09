/*
 * Turns a round in progress into JSON text and back. Parse treats its input as unchecked: a wrong
 * type, an oversized list or a count out of range rejects the whole text, so the caller gets a
 * complete snapshot or none. It does not check that the card ids exist or are distinct. Serialize
 * writes the phase first and then just the fields that phase uses, and Parse lets the lists and
 * flags it leaves out keep their defaults.
 */
#include "table/RoundSnapshot.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

constexpr std::size_t kMaxCards = 64;

// Appends to `out` as it goes, so a bad id midway leaves the list partly filled; Parse then drops
// the whole snapshot.
bool ReadIds(const json& doc, const char* key, std::vector<std::string>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        return true;  // an empty list is left out
    }
    if (!it->is_array() || it->size() > kMaxCards) {
        return false;
    }
    for (const json& id : *it) {
        if (!id.is_string() || id.get_ref<const std::string&>().size() > 4) {
            return false;
        }
        out.push_back(id.get<std::string>());
    }
    return true;
}

// A missing key counts as success and leaves `out` at its default, while a present value of
// another type fails.
bool ReadBool(const json& doc, const char* key, bool& out) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        return true;
    }
    if (!it->is_boolean()) {
        return false;
    }
    out = it->get<bool>();
    return true;
}

// Unlike the lists and flags, a count is required: a missing key fails.
bool ReadCount(const json& doc, const char* key, int& out) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) {
        return false;
    }
    // The range is checked in the wide type before narrowing, so a huge number is refused instead
    // of wrapping into a plausible int.
    const auto v = it->get<long long>();
    if (v < 0 || v > 1000) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

const char* PhaseName(RoundSnapshot::Phase phase) {
    switch (phase) {
        case RoundSnapshot::Phase::Playing:
            return "playing";
        case RoundSnapshot::Phase::LayOff:
            return "layoff";
        case RoundSnapshot::Phase::None:
            break;
    }
    return "none";
}

}  // namespace

std::optional<RoundSnapshot> RoundSnapshot::Parse(std::string_view text) {
    if (text.empty() || text.size() > kMaxText) {
        return std::nullopt;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object()) {
        return std::nullopt;
    }
    RoundSnapshot s;
    auto phase = doc.find("phase");
    if (phase == doc.end() || !phase->is_string()) {
        return std::nullopt;
    }
    const std::string name = phase->get<std::string>();
    if (name == "playing") {
        s.phase = Phase::Playing;
    } else if (name == "layoff") {
        s.phase = Phase::LayOff;
    } else if (name != "none") {
        return std::nullopt;
    }
    if (!ReadBool(doc, "playerDeals", s.playerDeals)) {
        return std::nullopt;
    }
    // Without a round in play the remaining keys are not read, so even malformed ones do not
    // matter.
    if (s.phase == Phase::None) {
        return s;
    }
    // The chain stops at the first field that fails. The lay-off fields are read in the playing
    // phase too, where Serialize omits them and their defaults stand.
    const bool ok =
        ReadIds(doc, "player", s.player) && ReadIds(doc, "rival", s.rival) &&
        ReadIds(doc, "stock", s.stock) && ReadIds(doc, "pile", s.pile) &&
        ReadIds(doc, "takenByPlayer", s.takenByPlayer) &&
        ReadIds(doc, "takenByRival", s.takenByRival) && ReadBool(doc, "playerTurn", s.playerTurn) &&
        ReadBool(doc, "discardPending", s.discardPending) &&
        ReadCount(doc, "playerDiscards", s.playerDiscards) &&
        ReadCount(doc, "rivalDiscards", s.rivalDiscards) &&
        ReadBool(doc, "playerClosed", s.playerClosed) &&
        ReadBool(doc, "rivalRevealed", s.rivalRevealed) && ReadIds(doc, "laidOff", s.laidOff);
    if (!ok) {
        return std::nullopt;
    }
    return s;
}

std::string RoundSnapshot::Serialize() const {
    // Who deals is written in every phase, so it survives even when no round is in play.
    json doc = {{"phase", PhaseName(phase)}, {"playerDeals", playerDeals}};
    if (phase != Phase::None) {
        doc["player"] = player;
        doc["rival"] = rival;
        doc["stock"] = stock;
        doc["pile"] = pile;
        doc["takenByPlayer"] = takenByPlayer;
        doc["takenByRival"] = takenByRival;
        doc["playerTurn"] = playerTurn;
        doc["discardPending"] = discardPending;
        doc["playerDiscards"] = playerDiscards;
        doc["rivalDiscards"] = rivalDiscards;
        if (phase == Phase::LayOff) {
            doc["playerClosed"] = playerClosed;
            doc["rivalRevealed"] = rivalRevealed;
            doc["laidOff"] = laidOff;
        }
    }
    return doc.dump();
}
