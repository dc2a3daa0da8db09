/*
 * Reads the deployment settings from JSON or from single name and text pairs. Both routes look the
 * name up in one table, whose row tells which check applies and which member to write. Values are
 * checked before they are stored, so a refused one leaves the previous value standing. Loading a
 * file ends in Parse, which starts from the defaults and applies the entries one by one.
 */
#include "platform/DeploymentConfig.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Selects the check in ValidText and the wording in Describe; a new form needs a case in both.
enum class Form { AnyText, Host, Port, Secret, AdKey, OnlineAdKey, AdUnit, WebAddress };

// The member pointer lets one piece of code write whichever string field the row names.
struct Entry {
    const char* name;
    Form form;
    std::string DeploymentConfig::*text;  // null for the port
};

// A setting without a row here is treated as unknown by both the JSON and the command-line route.
constexpr Entry kEntries[] = {
    {"serverName", Form::AnyText, &DeploymentConfig::serverName},
    {"serverAddress", Form::Host, &DeploymentConfig::serverAddress},
    {"serverPort", Form::Port, nullptr},
    {"connectionKey", Form::Secret, &DeploymentConfig::connectionKey},
    {"adAppKey", Form::AdKey, &DeploymentConfig::adAppKey},
    {"onlineAdAppKey", Form::OnlineAdKey, &DeploymentConfig::onlineAdAppKey},
    {"interstitialAdUnitId", Form::AdUnit, &DeploymentConfig::interstitialAdUnitId},
    {"bannerAdUnitId", Form::AdUnit, &DeploymentConfig::bannerAdUnitId},
    {"rewardedVideoAdUnitId", Form::AdUnit, &DeploymentConfig::rewardedVideoAdUnitId},
    {"privacyPolicyUrl", Form::WebAddress, &DeploymentConfig::privacyPolicyUrl},
};

const Entry* FindEntry(std::string_view name) {
    for (const Entry& entry : kEntries) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

// Completes the sentence "must be ..." in Reject, so the limits named here have to agree with
// those in ValidText.
const char* Describe(Form form) {
    switch (form) {
        case Form::AnyText:
            return "a text of up to 256 bytes without control characters";
        case Form::Host:
            return "an address or host name without spaces";
        case Form::Port:
            return "a port number from 1 to 65535";
        case Form::Secret:
            return "a text of 1 to 65534 bytes";
        case Form::AdKey:
            return "9 digits or lower-case letters";
        case Form::OnlineAdKey:
            return "9 digits";
        case Form::AdUnit:
            return "16 digits or lower-case letters";
        case Form::WebAddress:
            return "an http:// or https:// address without spaces";
    }
    return "?";
}

// An empty text passes; the callers fix the length to 9 or 16 first.
bool OnlyChars(std::string_view text, bool letters) {
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (letters && c >= 'a' && c <= 'z');
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Printable ASCII except space, so a value can neither split a command nor a log line.
bool PlainToken(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return !text.empty();
}

bool NoControlChars(std::string_view text) {
    // The bytes must be unsigned: as signed chars, those from 0x80 up would be negative and count
    // as control characters, refusing UTF-8 names with letters such as é.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Sizes are counted in bytes, so é takes two of the permitted length.
bool ValidText(Form form, std::string_view text) {
    switch (form) {
        case Form::AnyText:
            return text.size() <= 256 && NoControlChars(text);
        case Form::Host:
            return PlainToken(text) && text.size() <= 253;
        case Form::Secret:
            return !text.empty() && text.size() <= 65534;
        case Form::AdKey:
            return text.size() == 9 && OnlyChars(text, true);
        case Form::OnlineAdKey:
            return text.size() == 9 && OnlyChars(text, false);
        case Form::AdUnit:
            return text.size() == 16 && OnlyChars(text, true);
        case Form::WebAddress:
            return PlainToken(text) && text.size() <= 2048 &&
                   ((StartsWith(text, "https://") && text.size() > 8) ||
                    (StartsWith(text, "http://") && text.size() > 7));
        // Ports are handled by ValidPort before this function is called, since their table row has
        // no string member to write to.
        case Form::Port:
            return false;
    }
    return false;
}

// Takes 64 bits so that the range is checked before narrowing: 4294982796 would shrink to 15500 in
// 32 bits, but is refused here.
bool ValidPort(std::int64_t port) {
    return port >= 1 && port <= 65535;
}

// Names the entry and the expected form but never the refused value, so a malformed connection key
// does not reach the log.
void Reject(std::string_view source, const Entry& entry) {
    Log::Warning(
        std::string(source) + ": entry \"" + entry.name + "\" must be " + Describe(entry.form) +
        "; keeping " +
        (entry.form == Form::Secret ? std::string("the previous key") : "the previous value"));
}

// Applies one JSON entry; logs and keeps the value when it does not fit.
void Apply(DeploymentConfig& config, std::string_view source, const std::string& name,
           const json& value) {
    const Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        Log::Warning(std::string(source) + ": unknown entry \"" + name + "\" ignored");
        return;
    }
    if (entry->form == Form::Port) {
        // Only a JSON integer will do: 15500.0 and "15500" are both rejected.
        if (value.is_number_integer() && ValidPort(value.get<std::int64_t>())) {
            config.serverPort = static_cast<std::int32_t>(value.get<std::int64_t>());
        } else {
            Reject(source, *entry);
        }
        return;
    }
    if (value.is_string() && ValidText(entry->form, value.get_ref<const std::string&>())) {
        config.*(entry->text) = value.get<std::string>();
    } else {
        Reject(source, *entry);
    }
}

}  // namespace

DeploymentConfig DeploymentConfig::Parse(std::string_view text, std::string_view source) {
    DeploymentConfig config;
    // The false turns exceptions off; malformed text then yields a discarded value, which the next
    // test catches.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Warning(std::string(source) +
                     ": not a JSON object; using the default deployment settings");
        return config;
    }
    // Entries are judged separately, so one bad entry does not cost the others their values.
    for (const auto& [name, value] : document.items()) {
        Apply(config, source, name, value);
    }
    return config;
}

DeploymentConfig DeploymentConfig::LoadFile(const fs::path& path, bool required) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        if (required) {
            Log::Error("Deployment config: " + path.string() +
                       " does not exist; using the default deployment settings");
        } else {
            Log::Debug("Deployment config: no " + path.string() + "; using the defaults");
        }
        return DeploymentConfig{};
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without the end-of-file bit, so it is caught here.
    if (!in.good() && !in.eof()) {
        Log::Warning("Deployment config: cannot read " + path.string() +
                     "; using the default deployment settings");
        return DeploymentConfig{};
    }
    // An empty file is not a JSON object, so it gives the defaults and a warning.
    return Parse(text, path.string());
}

DeploymentConfig DeploymentConfig::LoadFromDataDirectory(const fs::path& dataDirectory) {
    return LoadFile(dataDirectory / kFileName, false);
}

bool DeploymentConfig::SetFromText(std::string_view name, std::string_view text) {
    const Entry* entry = FindEntry(name);
    if (entry == nullptr) {
        Log::Warning("Deployment config: unknown entry \"" + std::string(name) + "\"");
        return false;
    }
    if (entry->form == Form::Port) {
        std::int64_t port = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        // The number must use up the whole text: "15500x" stops early and is refused, as are an
        // empty text and a leading '+' or space.
        if (error != std::errc{} || end != text.data() + text.size() || !ValidPort(port)) {
            Reject("Deployment config", *entry);
            return false;
        }
        serverPort = static_cast<std::int32_t>(port);
        return true;
    }
    if (!ValidText(entry->form, text)) {
        Reject("Deployment config", *entry);
        return false;
    }
    this->*(entry->text) = std::string(text);
    return true;
}

// The key's place is taken by a fixed phrase; keep it that way when adding fields, as the result
// is meant for logs.
std::string DeploymentConfig::Describe() const {
    return "server \"" + serverName + "\" at " + serverAddress + ":" + std::to_string(serverPort) +
           ", connection key hidden, ad app key " + adAppKey + ", online ad app key " +
           onlineAdAppKey + ", interstitial " + interstitialAdUnitId + ", banner " +
           bannerAdUnitId + ", rewarded video " + rewardedVideoAdUnitId + ", privacy policy " +
           privacyPolicyUrl;
}
