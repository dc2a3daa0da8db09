/*
 * Keeps the game's preferences in memory and in a JSON file. The constructor reads the file
 * through Open, which decodes its entries into values_ and keeps those it cannot decode as text in
 * unknownEntries_. Getters read values_; setters go through Store, which marks changes in dirty_;
 * Save then writes both sets to a temporary file and renames it over the old one. A file that
 * cannot be used is moved aside, and one that cannot be read or moved makes Save refuse for the
 * rest of the run.
 */
#include "backends/store/JsonPreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kTempInfix = ".tmp-";
constexpr const char* kCorruptInfix = ".corrupt-";
// A temporary file this old is a leftover of an interrupted save, not one in progress.
constexpr auto kStaleTempAge = std::chrono::minutes(1);
// As many links as the kernel follows in one path.
constexpr int kMaxLinkHops = 40;

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The whole file, or nothing with errno's reason in `error`.
std::optional<std::string> ReadWholeFile(const fs::path& path, int& error) {
    // Non-blocking, so a FIFO in the file's place cannot hang the game at start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    struct stat info {};
    // The check is made on the open descriptor, so it concerns the very file that will be read. A
    // folder can be opened for reading as well and is turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

// A single write may take less than it was given, so the loop goes on from where it stopped: if
// 4096 of 10000 bytes were taken, the next call offers the other 5904. On failure errno is left
// for the caller.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file that `path` names once its symbolic links are followed: `path` itself when it is no
// link (or does not exist), nullopt for a loop or a link that cannot be read.
std::optional<fs::path> FileBehindLinks(fs::path path) {
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() != fs::file_type::symlink) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            return std::nullopt;
        }
        // An absolute target replaces the folder.
        path = path.parent_path() / target;
    }
    return std::nullopt;
}

// Parses the file, or a discarded value; `tooDeep` tells a file nested beyond the bound, whose
// deep part is never built (copying or writing it would recurse as deep).
json ParseBounded(const std::string& text, bool& tooDeep) {
    tooDeep = false;
    const auto bound = [&tooDeep](int depth, json::parse_event_t event, json&) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        // `depth` counts the containers around the one that opens.
        if (opens && depth >= JsonPreferenceStore::kMaxNesting) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, which Open
    // tests for.
    return json::parse(text, bound, false);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // The stamp has 16 characters and no colon or slash, so it can be part of a file name, and
    // such names sort by time.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The shortest decimal that reads back as the same float, as a double, so the file shows 0.1
// and not 0.10000000149011612.
double ShortestDouble(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    // Starts from the plain widening, which stays as the result should the text not parse.
    double result = static_cast<double>(value);
    std::from_chars(text, written.ptr, result);
    return result;
}

// JSON has no number for NaN or the infinities, so they are written as the three strings that
// DecodeFloat knows.
json EncodeFloat(float value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    return ShortestDouble(value);
}

std::optional<float> DecodeFloat(const json& value) {
    if (value.is_number()) {
        return NarrowToFloat(value.get<double>());
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "nan") {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (text == "inf") {
            return std::numeric_limits<float>::infinity();
        }
        if (text == "-inf") {
            return -std::numeric_limits<float>::infinity();
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> DecodeInt(const json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Comes before the integer test because the library counts unsigned numbers as integers too.
    // Compared as unsigned, 4294967295 is refused instead of wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(kMax)
                   ? std::optional<std::int32_t>(static_cast<std::int32_t>(u))
                   : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        return i >= kMin && i <= kMax ? std::optional<std::int32_t>(static_cast<std::int32_t>(i))
                                      : std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 5.0 is accepted as 5, while 5.5 is refused. The range is checked before the cast, since
        // converting a double that does not fit is undefined.
        if (std::isfinite(d) && std::trunc(d) == d && d >= kMin && d <= kMax) {
            return static_cast<std::int32_t>(d);
        }
    }
    return std::nullopt;
}

std::optional<PreferenceValue> DecodeEntry(const json& entry) {
    if (entry.is_object()) {
        const auto type = entry.find("type");
        const auto value = entry.find("value");
        // Exactly the two known fields are accepted. An object with a third one counts as unknown
        // and is kept whole, where decoding it would lose that field at the next save.
        if (entry.size() != 2 || type == entry.end() || value == entry.end() ||
            !type->is_string()) {
            return std::nullopt;
        }
        const auto& name = type->get_ref<const std::string&>();
        if (name == "int") {
            if (auto i = DecodeInt(*value)) {
                return PreferenceValue(*i);
            }
        } else if (name == "float") {
            if (auto f = DecodeFloat(*value)) {
                return PreferenceValue(*f);
            }
        } else if (name == "text") {
            if (value->is_string()) {
                return PreferenceValue(value->get<std::string>());
            }
        }
        return std::nullopt;
    }
    // Hand-edited plain values.
    if (entry.is_number()) {
        return PreferenceValue(PreferenceNumber{entry.get<double>()});
    }
    // A boolean becomes 1 or 0, and EncodeEntry writes it back as that number, not as true or
    // false.
    if (entry.is_boolean()) {
        return PreferenceValue(PreferenceNumber{entry.get<bool>() ? 1.0 : 0.0});
    }
    if (entry.is_string()) {
        return PreferenceValue(entry.get<std::string>());
    }
    return std::nullopt;
}

json EncodeEntry(const PreferenceValue& value) {
    struct Encoder {
        json operator()(std::int32_t i) const { return {{"type", "int"}, {"value", i}}; }
        json operator()(float f) const { return {{"type", "float"}, {"value", EncodeFloat(f)}}; }
        json operator()(const std::string& s) const { return {{"type", "text"}, {"value", s}}; }
        json operator()(const PreferenceNumber& n) const {
            const double d = n.value;
            // Whole numbers below this bound are exact in a double and fit 64 bits, so 3.0 is
            // written as 3. Larger or fractional ones stay floating point.
            if (std::trunc(d) == d && std::fabs(d) < 9.0e15) {
                return static_cast<std::int64_t>(d);
            }
            return d;
        }
    };
    return std::visit(Encoder{}, value);
}

}  // namespace

JsonPreferenceStore::JsonPreferenceStore(fs::path directory)
    : directory_(std::move(directory)), path_(directory_ / kFileName) {
    Open();
}

void JsonPreferenceStore::Open() {
    // A loop of links is left to the read below, which reports it.
    const fs::path file = FileBehindLinks(path_).value_or(path_);
    RemoveStaleTempFiles(file);

    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    // This is also the outcome for a link whose target does not exist, as `file` is then the
    // missing target.
    if (status.type() == fs::file_type::not_found) {
        openResult_ = OpenResult::Missing;
        Log::Info("Settings: no " + path_.string() + " yet; starting with defaults");
        return;
    }

    int error = 0;
    const std::optional<std::string> text = ReadWholeFile(path_, error);
    if (!text) {
        openResult_ = OpenResult::Unreadable;
        // The contents may be perfectly good, for instance when just the permissions are wrong, so
        // no save may replace them with defaults.
        savesRefused_ = true;
        Log::Error("Settings: cannot read " + path_.string() + " (" + ErrnoText(error) +
                   "); starting with defaults and leaving the file untouched");
        return;
    }

    bool tooDeep = false;
    const json document = ParseBounded(*text, tooDeep);
    // Tested before the discarded value, so that the log names the nesting and not invalid JSON as
    // the reason.
    if (tooDeep) {
        MoveAside(file, "it is nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return;
    }
    if (document.is_discarded()) {
        MoveAside(file, "it is not valid JSON");
        return;
    }
    if (!document.is_object()) {
        MoveAside(file, "it is not a JSON object");
        return;
    }

    // Entries are gathered in locals and moved into the members after the loop. When an oversized
    // unknown entry sends the file aside halfway, no part of it is left in the store.
    PreferenceValues values;
    std::map<std::string, std::string, std::less<>> unknownEntries;
    for (const auto& [key, entry] : document.items()) {
        if (std::optional<PreferenceValue> value = DecodeEntry(entry)) {
            values.Set(key, std::move(*value));
            continue;
        }
        std::string kept = entry.dump();
        if (kept.size() > kMaxUnknownEntryBytes) {
            MoveAside(file, "its entry \"" + key + "\" has an unknown form and is larger than " +
                                std::to_string(kMaxUnknownEntryBytes) + " bytes");
            return;
        }
        unknownEntries.emplace(key, std::move(kept));
    }
    // Warned about after the loop, since until then the file may still be moved aside and the
    // entries not be kept at all.
    for (const auto& [key, kept] : unknownEntries) {
        Log::Warning("Settings: entry \"" + key + "\" of " + path_.string() +
                     " has an unknown form; it reads as missing and is kept as it is");
    }
    values_ = std::move(values);
    unknownEntries_ = std::move(unknownEntries);
    openResult_ = OpenResult::Loaded;
}

// Looks in the folder of the real file, behind any links, because WriteReplacing puts its
// temporary files there. An error while listing ends the search quietly: leftovers do no harm to
// loading.
void JsonPreferenceStore::RemoveStaleTempFiles(const fs::path& file) {
    const std::string prefix = file.filename().string() + kTempInfix;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (!timeError && now - written > kStaleTempAge) {
            std::error_code removeError;
            if (fs::remove(it->path(), removeError)) {
                Log::Info("Settings: removed the leftover of an interrupted save, " + name);
            }
        }
    }
}

bool JsonPreferenceStore::MoveAside(const fs::path& file, const std::string& reason) {
    const std::string base = file.string() + kCorruptInfix + UtcStamp();
    fs::path target = base;
    std::error_code ec;
    // A rename would replace a file of the same name, so a taken name gets -2, then -3 and so on.
    // symlink_status makes a dangling link count as taken.
    for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) {
        target = base + "-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) {
        // The unusable file is still in place, so saving is refused to keep it from being
        // overwritten.
        openResult_ = OpenResult::Unreadable;
        savesRefused_ = true;
        Log::Error("Settings: " + path_.string() + " is unusable because " + reason +
                   ", and it could not be moved aside (" + ec.message() +
                   "); starting with defaults and leaving the file untouched");
        return false;
    }
    openResult_ = OpenResult::MovedAside;
    movedAsideTo_ = target;
    // The next save writes a good file even when nothing changes before it.
    dirty_ = true;
    Log::Warning("Settings: " + path_.string() + " is unusable because " + reason +
                 "; moved it to " + target.string() + " and starting with defaults");
    return true;
}

std::int32_t JsonPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return values_.GetInt(key, defaultValue);
}

float JsonPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return values_.GetFloat(key, defaultValue);
}

std::string JsonPreferenceStore::GetString(std::string_view key,
                                           std::string_view defaultValue) const {
    return values_.GetString(key, defaultValue);
}

void JsonPreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    Store(key, value);
}

void JsonPreferenceStore::SetFloat(std::string_view key, float value) {
    Store(key, value);
}

void JsonPreferenceStore::SetString(std::string_view key, std::string_view value) {
    Store(key, std::string(value));
}

// A key whose entry has an unknown form is held outside values_, so it is not found until a setter
// gives it a value.
bool JsonPreferenceStore::HasKey(std::string_view key) const {
    return values_.Has(key);
}

void JsonPreferenceStore::Store(std::string_view key, PreferenceValue value) {
    // The new value takes the place of an unknown entry with the same key. Left in, that entry
    // would overwrite it in Serialize, which writes unknown entries last. The file has to change
    // even if values_ reports no change.
    if (auto unknown = unknownEntries_.find(key); unknown != unknownEntries_.end()) {
        unknownEntries_.erase(unknown);
        dirty_ = true;
    }
    if (values_.Set(key, std::move(value))) {
        dirty_ = true;
    }
}

std::string JsonPreferenceStore::Serialize() const {
    json document = json::object();
    for (const auto& [key, value] : values_.All()) {
        document[key] = EncodeEntry(value);
    }
    for (const auto& [key, text] : unknownEntries_) {
        // The text came from dump in Open, so parsing it again gives back the same entry.
        document[key] = json::parse(text, nullptr, false);
    }
    // Texts that are not valid UTF-8 are written with replacement characters instead of failing.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// dirty_ is cleared only after a successful write, so a failed save is tried again at the next
// call even if no setting changes in between.
void JsonPreferenceStore::Save() {
    if (savesRefused_) {
        if (!refusalLogged_) {
            Log::Error("Settings: not saving, " + path_.string() +
                       " could not be read at start and is kept as it is");
            refusalLogged_ = true;
        }
        lastSaveSucceeded_ = false;
        return;
    }
    if (!dirty_) {
        return;
    }
    std::string text;
    try {
        text = Serialize();
    } catch (const std::exception& e) {
        Log::Error(std::string("Settings: cannot encode the settings: ") + e.what());
        lastSaveSucceeded_ = false;
        return;
    }
    // Read before the next line overwrites it; WriteReplacing also relies on the old value to stay
    // quiet during a run of failures.
    const bool wasFailing = !lastSaveSucceeded_;
    lastSaveSucceeded_ = WriteReplacing(text);
    if (lastSaveSucceeded_) {
        dirty_ = false;
        if (wasFailing) {
            Log::Info("Settings: saving works again");
        }
    }
}

// Called when the temporary file is complete and closed but the old file still stands. An answer
// of false ends the save there, with the temporary file left on disk.
bool JsonPreferenceStore::BeforeReplace(const fs::path&) {
    return true;
}

// Writes the text beside the real file, syncs it, and renames it into place. The order matters:
// until the rename the old file is whole, and the rename swaps it in one step, which works only
// within one file system, hence the same folder.
bool JsonPreferenceStore::WriteReplacing(const std::string& text) {
    // Failures are logged once per run of failing saves, not on every slider step.
    const bool quiet = !lastSaveSucceeded_;
    auto fail = [&](const std::string& what, int error) {
        if (!quiet) {
            Log::Error("Settings: save failed, cannot " + what + " (" + ErrnoText(error) +
                       "); the previous file is unchanged");
        }
        return false;
    };

    // Through a link the save replaces the link's target, in the target's folder.
    const std::optional<fs::path> file = FileBehindLinks(path_);
    if (!file) {
        return fail("follow the links of " + path_.string(), ELOOP);
    }
    const fs::path folder = file->parent_path();
    std::string pattern = file->string() + kTempInfix + "XXXXXX";
    // mkostemp writes the name it chose back into its argument, so it needs a writable buffer
    // ending in a zero.
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // The data folder was removed while the game ran; make it again.
        std::error_code ec;
        fs::create_directories(directory_, ec);
        // The first try may have changed the buffer, and mkostemp insists on the six X's at the
        // end. The closing zero is not touched by the copy.
        std::copy(pattern.begin(), pattern.end(), tempName.begin());
        fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        return fail("create a temporary file in " + folder.string(), errno);
    }
    const fs::path tempPath(tempName.data());
    auto discard = [&](const std::string& what, int error) {
        ::unlink(tempPath.c_str());
        return fail(what, error);
    };

    if (!WriteAll(fd, text)) {
        // Saved first, because close may set errno itself and hide the reason of the failure.
        const int error = errno;
        ::close(fd);
        return discard("write " + tempPath.string(), error);
    }
    // Without this a power cut soon after the rename could leave the new name on a file whose data
    // never reached the disk.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return discard("sync " + tempPath.string(), error);
    }
    if (::close(fd) != 0) {
        return discard("close " + tempPath.string(), errno);
    }
    if (!BeforeReplace(tempPath)) {
        return false;
    }
    if (::rename(tempPath.c_str(), file->c_str()) != 0) {
        return discard("replace " + file->string(), errno);
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so trouble here earns a warning and the save still counts
    // as successful.
    if (dirFd < 0 || ::fsync(dirFd) != 0) {
        Log::Warning("Settings: saved, but could not sync the folder " + folder.string() + " (" +
                     ErrnoText(errno) + ")");
    }
    if (dirFd >= 0) {
        ::close(dirFd);
    }
    return true;
}
