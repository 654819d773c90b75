/*
 * Adds the find subcommand, which searches a directory for mail stores and folder files. It prints
 * what it found on standard output, either as JSON Lines or as a tab-separated table: stores
 * first, then loose files, then missing entries. RunFind checks the directory, runs the discovery
 * once and writes one form or the other. Only then does it print the discovery's warnings to
 * standard error, each of which makes the run end with status 3.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/record_format.h"
#include "discovery/find_stores.h"

namespace dorvane::cli {

namespace {

using discovery::FindResult;
using discovery::StoreOwner;

struct FindOptions {
    std::string Directory;
    bool Json = false;
    bool Deep = false;
};

// One line of JSON Lines, its fields in the order they are added.
class JsonLine {
  public:
    // The constructor writes the Kind field first, so every object starts with it. Example:
    // JsonLine("missing").Text("Path", "a").WriteTo(out) writes {"Kind":"missing","Path":"a"} and
    // a newline.
    explicit JsonLine(const char* kind) { Text("Kind", kind); }
    JsonLine& Text(const char* key, const std::string& value) {
        Key(key);
        AppendJsonUtf8String(line_, value);
        return *this;
    }
    JsonLine& Number(const char* key, std::uint64_t value) {
        Key(key);
        line_ += std::to_string(value);
        return *this;
    }
    // An absent time becomes JSON null rather than an empty string.
    JsonLine& Time(const char* key, const std::optional<FileTime>& value) {
        if (value) return Text(key, IsoUtcText(*value));
        Key(key);
        line_ += "null";
        return *this;
    }
    JsonLine& Owner(const StoreOwner& owner) {
        return Text("User", owner.User)
            .Text("IdentityId", owner.IdentityId)
            .Text("IdentityName", owner.IdentityName);
    }
    // Appends the closing brace and newline each time it is called, then writes the whole line.
    void WriteTo(std::ostream& out) {
        line_ += "}\n";
        out << line_;
    }

  private:
    void Key(const char* key) {
        // The first key opens the object with a brace, and later keys are separated by a comma.
        line_ += line_.empty() ? "{\"" : ",\"";
        line_ += key;
        line_ += "\":";
    }
    std::string line_;
};

void WriteJson(std::ostream& out, const FindResult& found) {
    for (const auto& store : found.Stores) {
        JsonLine("store")
            .Text("Path", store.Path)
            .Owner(store.Owner)
            .Number("Messages", static_cast<std::uint64_t>(store.Messages))
            .Number("Bytes", store.Bytes)
            .Time("Newest", store.Newest)
            .Number("Warnings", store.Warnings)
            .WriteTo(out);
    }
    for (const auto& file : found.Files) {
        JsonLine("file")
            .Text("Path", file.Path)
            .Number("Messages", static_cast<std::uint64_t>(file.Messages))
            .Number("Warnings", file.Warnings)
            .WriteTo(out);
    }
    for (const auto& missing : found.Missing) {
        JsonLine("missing").Text("Path", missing.Path).Owner(missing.Owner).WriteTo(out);
    }
}

// A table cell: valid UTF-8, on one line.
std::string Cell(const std::string& text) {
    std::string cell = platform::ValidUtf8(text);
    for (char& c : cell) {
        // Tabs and line breaks would split a column or a row, so they become spaces.
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return cell;
}

void WriteTable(std::ostream& out, const FindResult& found) {
    out << "Kind\tUser\tIdentityId\tIdentityName\tMessages\tBytes\tNewest\tWarnings\tPath\n";
    const auto owner = [](const StoreOwner& who) {
        return Cell(who.User) + "\t" + Cell(who.IdentityId) + "\t" + Cell(who.IdentityName);
    };
    for (const auto& store : found.Stores) {
        out << "store\t" << owner(store.Owner) << "\t" << store.Messages << "\t" << store.Bytes
            << "\t" << (store.Newest ? IsoUtcText(*store.Newest) : "") << "\t" << store.Warnings
            << "\t" << Cell(store.Path) << "\n";
    }
    for (const auto& file : found.Files) {
        // Files have no owner, so the three owner columns are left empty between the kind and the
        // message count.
        out << "file\t\t\t\t" << file.Messages << "\t" << file.Bytes << "\t"
            << (file.Newest ? IsoUtcText(*file.Newest) : "") << "\t" << file.Warnings << "\t"
            << Cell(file.Path) << "\n";
    }
    for (const auto& missing : found.Missing) {
        // Missing entries leave Messages, Bytes, Newest and Warnings empty: five tabs from the
        // identity name to the path.
        out << "missing\t" << owner(missing.Owner) << "\t\t\t\t\t" << Cell(missing.Path) << "\n";
    }
}

void RunFind(const FindOptions& options) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path read as not a directory instead
    // of throwing, so the user gets "DIR: not a directory" and status 1.
    if (!std::filesystem::is_directory(options.Directory, error)) {
        throw CommandError(options.Directory + ": not a directory");
    }
    const FindResult found = discovery::FindMailStores(options.Directory, {options.Deep});
    if (options.Json) {
        WriteJson(std::cout, found);
    } else {
        WriteTable(std::cout, found);
    }
    for (const auto& warning : found.Warnings) ReportWarnings(warning.File, {warning.Warning});
}

}  // namespace

void AddFindCommand(CLI::App& app) {
    auto options = std::make_shared<FindOptions>();
    CLI::App* find = app.add_subcommand(
        "find", "List the stores and folder files under a directory (an old computer's disk)");
    find->add_option("DIR", options->Directory, "the directory to search")->required();
    find->add_flag("--json", options->Json, "write JSON Lines");
    find->add_flag("--deep", options->Deep,
                   "open every file of a DBX header's size or more, to find renamed copies");
    find->callback([options] { RunFind(*options); });
}

}  // namespace dorvane::cli
