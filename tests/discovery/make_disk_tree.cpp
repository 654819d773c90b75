// Writes the disk of an old computer into the directory given, for the tests of `find`:
//
//   Documents and Settings/alice/NTUSER.DAT     four identities: two stores in the
//     .../Identities/{1...}/Microsoft/Outlook Express/     usual place, one on drive D:
//     .../Identities/{2...}/Microsoft/Outlook Express/     (missing), one recorded with no
//     .../Identities/{6...}/Microsoft/Outlook Express/     store root (found by its path)
//   Users/bob/NTUSER.DAT                        one identity, its store moved to C:\Mail\bob
//   Users/carol/AppData/.../Identities/{5...}/...   a store with no hive to name it
//   Mail/bob/                                   bob's moved store; one folder damaged
//   Stick/Inbox.dbx.bak                         a loose folder file
//   Stick/old mail copy                         the same renamed: found only by --deep
//   Stick/fake/folders.dbx                      a text file with the catalogue's name
//   Locked/Inbox.dbx                            for a directory the walk cannot read
#include <filesystem>
#include <iostream>
#include <string>

#include "hive_writer.h"
#include "mail_store_builder.h"

namespace {

using namespace dorvane::fixture;
namespace fs = std::filesystem;

const std::string kAliceMain = "{11111111-1111-1111-1111-111111111111}";
const std::string kAliceWork = "{22222222-2222-2222-2222-222222222222}";
const std::string kAliceLaptop = "{33333333-3333-3333-3333-333333333333}";
const std::string kAliceArchive = "{66666666-6666-6666-6666-666666666666}";
const std::string kBob = "{44444444-4444-4444-4444-444444444444}";
const std::string kCarol = "{55555555-5555-5555-5555-555555555555}";

MessageSpec Message(const std::string& subject, std::uint64_t received) {
    MessageSpec message{
        "Ann <ann@example.org>", "", "alice@example.org", subject, "", received, ""};
    message.Text = ComposeMessageText(message, "Mon, 1 Mar 2004 09:15:00 +0000", "Hello.\r\n");
    return message;
}

// A store: its catalogue and one folder file per folder, holding `messages` each.
void WriteStore(const fs::path& directory, const std::string& catalogueName,
                const std::vector<std::pair<std::string, std::vector<MessageSpec>>>& folders) {
    fs::create_directories(directory);
    std::vector<FolderSpec> specs;
    std::int32_t id = 1;
    for (const auto& [file, messages] : folders) {
        specs.push_back({fs::path(file).stem().string(), ++id, 1, file});
        BuildMessageFile(messages).Save((directory / file).string());
    }
    BuildCatalogue(specs).Save((directory / catalogueName).string());
}

fs::path IdentityStore(const fs::path& profile, const std::string& identity) {
    return profile / "Local Settings" / "Application Data" / "Identities" / identity / "Microsoft" /
           "Outlook Express";
}

void WriteAlice(const fs::path& disk) {
    const fs::path profile = disk / "Documents and Settings" / "alice";
    const std::string storeRoot = "\\Microsoft\\Outlook Express";
    const std::string identities = "%UserProfile%\\Local Settings\\Application Data\\Identities\\";
    fs::create_directories(profile);
    SaveHive((profile / "NTUSER.DAT").string(),
             {
                 {"Identities", {HiveValue::Text("Default User ID", kAliceMain)}},
                 {"Identities\\" + kAliceMain, {HiveValue::Text("Username", "Main Identity")}},
                 {"Identities\\" + kAliceMain + "\\Software\\Microsoft\\Outlook Express\\5.0",
                  {HiveValue::ExpandText("Store Root", identities + kAliceMain + storeRoot)}},
                 {"Identities\\" + kAliceWork, {HiveValue::Text("Username", "Jürgen's work")}},
                 {"Identities\\" + kAliceWork + "\\Software\\Microsoft\\Outlook Express\\5.0",
                  {HiveValue::ExpandText("Store Root",
                                         "%USERPROFILE%\\local settings\\application data\\"
                                         "identities\\" +
                                             kAliceWork + storeRoot + "\\")}},
                 {"Identities\\" + kAliceLaptop, {HiveValue::Text("Username", "Laptop")}},
                 {"Identities\\" + kAliceLaptop + "\\Software\\Microsoft\\Outlook Express\\5.0",
                  {HiveValue::Text("Store Root", "D:\\Mail\\alice")}},
                 {"Identities\\" + kAliceArchive, {HiveValue::Text("Username", "Archive")}},
             });
    WriteStore(IdentityStore(profile, kAliceMain), "folders.dbx",
               {{"Inbox.dbx",
                 {Message("one", FileTimeOf(2004, 3, 1, 9, 15)),
                  Message("two", FileTimeOf(2005, 6, 30, 23, 59, 58)), Message("three", 0)}},
                {"Sent Items.dbx", {Message("four", FileTimeOf(2003, 1, 2))}}});
    // Copied through a file system that wrote the names in capitals.
    WriteStore(IdentityStore(profile, kAliceWork), "FOLDERS.DBX",
               {{"INBOX.DBX", {Message("five", FileTimeOf(2001, 2, 3, 4, 5, 6))}}});
    WriteStore(IdentityStore(profile, kAliceArchive), "folders.dbx",
               {{"Inbox.dbx", {Message("six", 0)}}});
}

void WriteBob(const fs::path& disk) {
    const fs::path profile = disk / "Users" / "bob";
    fs::create_directories(profile);
    SaveHive((profile / "NTUSER.DAT").string(),
             {
                 {"Identities", {HiveValue::Text("Default User ID", kBob)}},
                 {"Identities\\" + kBob, {HiveValue::Text("Username", "Bob")}},
                 {"Identities\\" + kBob + "\\Software\\Microsoft\\Outlook Express\\5.0",
                  {HiveValue::Text("Store Root", "C:\\Mail\\bob")}},
             });
    const fs::path store = disk / "Mail" / "bob";
    WriteStore(store, "folders.dbx",
               {{"Inbox.dbx", {Message("seven", FileTimeOf(2006, 1, 1))}}, {"Damaged.dbx", {}}});
    // A folder whose second message record no longer holds its own offset.
    std::vector<BuiltMessage> built;
    DbxWriter damaged = BuildMessageFile(
        {Message("eight", FileTimeOf(2002, 1, 1)), Message("nine", FileTimeOf(2007, 1, 1))}, {},
        &built);
    damaged.PutU32(static_cast<std::size_t>(built[1].Record), 0x1234);
    damaged.Save((store / "Damaged.dbx").string());
}

void WriteLooseFiles(const fs::path& disk) {
    const fs::path carol = disk / "Users" / "carol" / "AppData" / "Local" / "Identities" / kCarol /
                           "Microsoft" / "Outlook Express";
    WriteStore(carol, "folders.dbx", {{"Inbox.dbx", {Message("ten", 0)}}});

    const fs::path stick = disk / "Stick";
    fs::create_directories(stick / "fake");
    BuildMessageFile({Message("eleven", FileTimeOf(2004, 5, 6))})
        .Save((stick / "Inbox.dbx.bak").string());
    // A renamed copy as long as a real file's header: only --deep opens it.
    LayoutOptions real;
    real.HeaderSize = DbxWriter::kRealHeaderSize;
    BuildMessageFile({Message("twelve", 0), Message("thirteen", 0)}, real)
        .Save((stick / "old mail copy").string());
    SaveBytes((stick / "fake" / "folders.dbx").string(),
              {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 't', 'a', 'l', 'o', 'g', 'u', 'e', '\n'});

    fs::create_directories(disk / "Locked");
    BuildMessageFile({Message("fourteen", 0)}).Save((disk / "Locked" / "Inbox.dbx").string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_disk_tree DIR\n";
        return 2;
    }
    try {
        const fs::path disk = argv[1];
        WriteAlice(disk);
        WriteBob(disk);
        WriteLooseFiles(disk);
    } catch (const std::exception& error) {
        std::cerr << "make_disk_tree: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
