#include "rescue/rescue.h"

#include <filesystem>
#include <map>
#include <set>

#include "export/export_naming.h"
#include "platform/platform_error.h"
#include "platform/text_charset.h"
#include "store/store_paths.h"

namespace dorvane {

namespace {

// A directory name under parent no earlier item took, compared without case as Windows
// does.
std::string Unused(const std::string& parent, const std::string& name,
                   std::map<std::string, std::set<std::string>>& taken) {
    return WithTrailingDelimiter(parent) + UnusedName(name, taken[AsciiLowered(parent)]);
}

// A name from the disk or a registry hive (UTF-8) as a directory name: the characters
// Windows allows in no file name and control characters replaced, letters of every
// language kept. A name that is not UTF-8 is made safe as export names are.
std::string SafeName(const std::string& name) {
    if (platform::ValidUtf8(name) != name) return SafeDirectoryName(name);
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::string_view(":\\/*\"<>|?").find(c) != std::string_view::npos) {
            safe += '-';
        } else if (byte < 0x20 || byte == 0x7F) {
            safe += '_';
        } else {
            safe += c;
        }
    }
    // Windows drops trailing blanks and dots; "." and ".." are no names at all.
    while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.back() = '_';
    if (safe.empty()) return "_";
    // Device names (CON, NUL, ...) come out as export names make them.
    return SafeDirectoryName(safe) == safe + "_" ? safe + "_" : safe;
}

std::string LastPart(const std::string& path) {
    std::filesystem::path p(path);
    if (!p.has_filename()) p = p.parent_path();
    return p.filename().string();
}

}  // namespace

std::vector<RescueItem> PlanRescue(const discovery::FindResult& found, const std::string& out) {
    std::vector<RescueItem> items;
    std::map<std::string, std::set<std::string>> taken;
    // A user's own directory is shared by the stores of their identities; only the
    // identity's directory must be unique.
    const auto place = [&](const std::string& parent, const std::string& name, bool unique) {
        const std::string safe = SafeName(name);
        if (!unique) {
            taken[AsciiLowered(parent)].insert(AsciiLowered(safe));
            return WithTrailingDelimiter(parent) + safe;
        }
        return Unused(parent, safe, taken);
    };
    for (const discovery::FoundStore& store : found.Stores) {
        const discovery::StoreOwner& owner = store.Owner;
        std::string destination;
        if (owner.User.empty()) {
            destination = place(place(out, "Other stores", false), LastPart(store.Path), true);
        } else if (owner.IdentityId.empty() && owner.IdentityName.empty()) {
            destination = place(out, owner.User, true);
        } else {
            const std::string user = place(out, owner.User, false);
            destination = place(
                user, owner.IdentityName.empty() ? owner.IdentityId : owner.IdentityName, true);
        }
        items.push_back({store.Catalogue, destination, true});
        // Folder files beside the catalogue that it does not name: a folder deleted while
        // its file stayed, or copied in by hand. Their mail is exported too, beside the
        // store's.
        for (const std::string& file : store.Unlisted) {
            const std::string unlisted =
                place(destination, "Files the catalogue does not list", false);
            items.push_back({file, place(unlisted, LastPart(file), true), false});
        }
    }
    for (const discovery::FoundFile& file : found.Files) {
        items.push_back(
            {file.Path, place(place(out, "Loose files", false), LastPart(file.Path), true), false});
    }
    return items;
}

ExportTally RunRescue(const std::vector<RescueItem>& items, const ExportSettings& settings,
                      const std::function<void(const RescueItem&, const ExportTally&)>& done,
                      ExportObserver* observer) {
    ExportTally total;
    ReaderState reader;
    for (const RescueItem& item : items) {
        if (observer != nullptr && observer->Cancelled()) break;
        ExportTally tally;
        if (!item.Store) {
            tally = ExportBatchRow(reader, item.Source, item.Destination, settings, observer);
        } else {
            // Its catalogue may be named FOLDERS.DBX: the store export is asked for by
            // what finding found, not by the name.
            try {
                tally = ExportStore(reader, item.Source, item.Destination, settings, observer);
            } catch (const RefusedOutput& error) {
                tally.ReadFailures = 1;
                tally.Failures.emplace_back(error.what());
            } catch (const platform::PlatformError& error) {
                tally.ReadFailures = 1;
                tally.Failures.push_back(item.Source + ": " + error.what());
            }
        }
        if (done) done(item, tally);
        total.Add(tally);
    }
    return total;
}

}  // namespace dorvane
