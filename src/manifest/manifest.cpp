/*
 * Writes and checks run manifests in JSON Lines. ManifestWriter writes into PATH.partial: the
 * constructor opens it, Add appends one object per outcome and counts its status, Finish adds the
 * summary and renames the file to PATH, and the destructor deletes the partial file unless Finish
 * succeeded. Watch installs Add as the settings' callback, so the writer must outlive any use of
 * those settings. VerifyManifest rehashes each output a manifest names and files it as verified,
 * missing or changed.
 */
#include "manifest/manifest.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "platform/platform_error.h"
#include "platform/sha256.h"
#include "store/message_state.h"

namespace dorvane {

namespace {

using Json = nlohmann::ordered_json;

// ISO 8601 in UTC, or null for no time (or one the list would not show as a date).
Json IsoTime(FileTime time) {
    if (!StoredTimeToLocal(time)) return nullptr;
    return IsoUtcText(time);
}

Json TextOrNull(const std::string& text) {
    if (text.empty()) return nullptr;
    // Empty texts become null; the others go through platform::ValidUtf8 before entering the JSON.
    return platform::ValidUtf8(text);
}

}  // namespace

ManifestWriter::ManifestWriter(const std::string& path, const platform::Charset& folderCharset,
                               const std::vector<std::string>& statuses)
    : path_(path), partial_(path + ".partial"), folderCharset_(folderCharset) {
    // Often named inside the directory the run is about to make.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    out_.open(partial_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        // When directory creation failed, its error is the reason given; otherwise errno from the
        // failed open is reported.
        const std::string reason = error ? error.message() : std::generic_category().message(errno);
        throw platform::UserError("Cannot write the manifest " + path + ": " + reason);
    }
    // Seeding each status at 0 lets the summary list it even when no message has it; counts_ is a
    // std::map, so the summary keys come out sorted, not in the given order.
    for (const std::string& status : statuses) counts_[status] = 0;
}

ManifestWriter::~ManifestWriter() {
    if (finished_) return;
    // A run that ended early leaves no manifest that would pass for a whole one.
    out_.close();
    std::error_code ignored;
    std::filesystem::remove(partial_, ignored);
}

void ManifestWriter::Add(const MessageOutcome& outcome) {
    const std::string_view status = OutcomeStatusName(outcome.What);
    // A status the constructor was not given is still counted, since operator[] first adds it at
    // 0.
    ++counts_[std::string(status)];
    Json states = Json::array();
    for (const std::string_view name : MessageStates::FromValue01(outcome.Value01).Names()) {
        states.push_back(name);
    }
    const bool failed = outcome.What == MessageOutcome::Status::Failed;
    Json line = {
        {"Source", platform::ValidUtf8(outcome.Source)},
        {"Folder",
         outcome.Folder.empty() ? Json(nullptr) : Json(folderCharset_.ToUtf8(outcome.Folder))},
        {"Row", outcome.Row},
        {"DataOffset", outcome.DataOffset},
        {"MsgSize", outcome.MsgSize},
        {"Received", IsoTime(outcome.Received)},
        {"MessageId", outcome.MessageId ? TextOrNull(*outcome.MessageId) : Json(nullptr)},
        {"State", states},
        {"Status", status},
        {"Reason", failed ? Json(outcome.Reason) : Json(nullptr)},
        {"HeadersEncoded", outcome.HeadersEncoded},
        {"Output", TextOrNull(outcome.Output)},
        {"Position", outcome.Position == 0 ? Json(nullptr) : Json(outcome.Position)},
        {"SHA256", outcome.Sha256},
        {"OutputSHA256", failed ? Json(nullptr) : Json(outcome.OutputSha256)},
    };
    // Compact dump keeps each object on one line, and the replace handler turns invalid UTF-8 left
    // in a field such as Reason into a replacement character instead of throwing.
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void ManifestWriter::Finish() {
    Json summary = Json::object();
    for (const auto& [status, count] : counts_) summary[status] = count;
    out_ << Json{{"Summary", summary}}.dump() << '\n';
    // Closing flushes the buffer, so a write failure anywhere in the file shows here, before the
    // rename makes PATH appear.
    out_.close();
    if (!out_) throw platform::UserError("Cannot write the manifest " + path_);
    std::error_code error;
    std::filesystem::rename(partial_, path_, error);
    if (error) {
        throw platform::UserError("Cannot write the manifest " + path_ + ": " + error.message());
    }
    // Set last, so a failed close or rename leaves the destructor to delete the partial file.
    finished_ = true;
}

void ManifestWriter::Watch(ExportSettings& settings) {
    settings.Outcomes = [this](const MessageOutcome& outcome) { Add(outcome); };
}

namespace {

// The file's bytes; nothing when it is not there.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The SHA-256 of each message of an mbox, in order: each runs from its "From " line up to
// the next, as the writer laid them out (body lines that begin "From " are quoted there).
std::vector<std::string> MboxMessageHashes(std::string_view mbox) {
    std::vector<std::string> hashes;
    std::size_t start = 0;
    // Each split falls just after the newline before a "From " line, so that newline ends the
    // earlier message: "From a\nx\nFrom b\ny\n" hashes as "From a\nx\n" and "From b\ny\n".
    for (std::size_t at = mbox.find("\nFrom "); at != std::string_view::npos;
         at = mbox.find("\nFrom ", at + 1)) {
        hashes.push_back(platform::Sha256Hex(mbox.substr(start, at + 1 - start)));
        start = at + 1;
    }
    // The remainder after the last split is hashed as the last message; an empty mbox gives no
    // hashes.
    if (start < mbox.size()) hashes.push_back(platform::Sha256Hex(mbox.substr(start)));
    return hashes;
}

}  // namespace

VerifyResult VerifyManifest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw platform::UserError("Cannot open file " + path);
    VerifyResult result;
    // Each mbox read once, however many of its messages the manifest names.
    std::unordered_map<std::string, std::optional<std::vector<std::string>>> mboxes;
    std::string text;
    std::size_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        // Blank lines are skipped, but the count still advances so errors name the file's own line
        // number.
        if (text.empty()) continue;
        Json line;
        try {
            line = Json::parse(text);
        } catch (const Json::parse_error&) {
            throw platform::UserError(path + ": line " + std::to_string(number) +
                                      " is not a manifest line");
        }
        // Non-object lines and the summary line name no output and are passed over.
        if (!line.is_object() || line.contains("Summary")) continue;
        const Json& output = line.value("Output", Json(nullptr));
        const Json& expected = line.value("OutputSHA256", Json(nullptr));
        // Failed messages and lines lacking either an output path or an expected hash are counted
        // nowhere.
        if (line.value("Status", "") == "failed" || !output.is_string() || !expected.is_string())
            continue;
        const std::string file = output.get<std::string>();
        const Json& position = line.value("Position", Json(nullptr));
        std::optional<std::string> actual;
        // An unsigned Position marks a message inside an mbox; without one, the whole file is
        // hashed.
        if (position.is_number_unsigned()) {
            auto found = mboxes.find(file);
            if (found == mboxes.end()) {
                std::optional<std::vector<std::string>> hashes;
                if (const auto bytes = ReadFile(file)) hashes = MboxMessageHashes(*bytes);
                // An unreadable mbox is cached as nullopt too, so its other messages report
                // missing without rereading it.
                found = mboxes.emplace(file, std::move(hashes)).first;
            }
            const auto place = position.get<std::size_t>();
            // Places count from 1; 0 or a place past the last message leaves actual empty, which
            // reports the output as missing.
            if (found->second && place >= 1 && place <= found->second->size()) {
                actual = (*found->second)[place - 1];
            }
        } else if (const auto bytes = ReadFile(file)) {
            actual = platform::Sha256Hex(*bytes);
        }
        const std::string where =
            position.is_number_unsigned() ? file + " (message " + position.dump() + ")" : file;
        if (!actual) {
            result.Missing.push_back(where);
        } else if (*actual != expected.get<std::string>()) {
            result.Changed.push_back(where);
        } else {
            ++result.Verified;
        }
    }
    return result;
}

std::string VerifySummary(const VerifyResult& result) {
    return std::to_string(result.Verified) + " verified, " + std::to_string(result.Missing.size()) +
           " missing, " + std::to_string(result.Changed.size()) + " changed.";
}

}  // namespace dorvane
