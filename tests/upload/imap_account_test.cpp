#include "upload/imap_account.h"

#include <gtest/gtest.h>

#include "platform/platform_error.h"

namespace dorvane::upload {
namespace {

TEST(ImapUrl, GivesTheAccountItNames) {
    struct Case {
        const char* Url;
        Security Protection;
        const char* Host;
        int Port;
        const char* User;
        std::vector<std::string> Prefix;
    };
    const Case cases[] = {
        {"imaps://ann@mail.example.org",
         Security::Tls,
         "mail.example.org",
         993,
         "ann",
         {"Outlook Express"}},
        {"imap://ann@127.0.0.1:10143",
         Security::StartTls,
         "127.0.0.1",
         10143,
         "ann",
         {"Outlook Express"}},
        // A user name that is an address, a prefix with a blank and two levels.
        {"imaps://ann%40example.org@imap.example.org:994/Archive/Old%20mail",
         Security::Tls,
         "imap.example.org",
         994,
         "ann@example.org",
         {"Archive", "Old mail"}},
        {"imaps://ann@[::1]:993/", Security::Tls, "::1", 993, "ann", {}},
        // Stray slashes make no empty mailbox names; an encoded one stays in its level.
        {"imap://ann@host//Archive//a%2Fb/",
         Security::StartTls,
         "host",
         143,
         "ann",
         {"Archive", "a/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        const ImapAccount account = ParseImapUrl(c.Url);
        EXPECT_EQ(account.Protection, c.Protection);
        EXPECT_EQ(account.Host, c.Host);
        EXPECT_EQ(account.Port, c.Port);
        EXPECT_EQ(account.User, c.User);
        EXPECT_EQ(account.Prefix, c.Prefix);
        EXPECT_TRUE(account.Password.empty());
    }
}

TEST(ImapUrl, RefusesWhatItCannotUse) {
    for (const char* url : {"http://ann@host", "imaps://host", "imaps://ann:secret@host",
                            "imaps://ann@host:0", "imaps://ann@host:99999", "imaps://ann@host:x",
                            "imaps://ann@", "imaps://ann@host/bad%zz"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(ParseImapUrl(url), platform::UserError);
    }
}

TEST(ImapUrl, OnlyLoopbackAddressesAreLoopback) {
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"}) {
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    }
    for (const char* host : {"128.0.0.1", "127.example.org", "mail.example.org", "10.0.0.1"}) {
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
    }
}

// The examples of RFC 3501 and characters outside the Basic Multilingual Plane.
TEST(MailboxNames, AreWrittenInModifiedUtf7) {
    const std::pair<const char*, const char*> cases[] = {
        {"Inbox", "Inbox"},
        {"Sent Items", "Sent Items"},
        {"Tom & Jerry", "Tom &- Jerry"},
        {"~peter/mail/\xe5\x8f\xb0\xe5\x8c\x97/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
         "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {"Z\xc3\xbcrich", "Z&APw-rich"},
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "&BBgEMgQwBD0-"},
        {"\xf0\x9f\x93\xa7 mail", "&2D3c5w- mail"},
    };
    for (const auto& [utf8, encoded] : cases) EXPECT_EQ(ModifiedUtf7(utf8), encoded) << utf8;
}

// In UTF-8 a name stays as it is, but a control character (a damaged catalogue's) would
// end the command it goes in and start another.
TEST(MailboxNames, InUtf8HoldNoControlCharacters) {
    EXPECT_EQ(Utf8MailboxName("Z\xc3\xbcrich & co"), "Z\xc3\xbcrich & co");
    EXPECT_EQ(Utf8MailboxName("Inbox\r\nA1 DELETE INBOX"), "Inbox__A1 DELETE INBOX");
    EXPECT_EQ(Utf8MailboxName(std::string("a\0b\x7f\t", 5)), "a_b__");
}

TEST(MailboxNames, KeepEachFolderOneLevel) {
    EXPECT_EQ(JoinMailboxLevels({"Outlook Express", "Inbox", "2003"}, '.'),
              "Outlook Express.Inbox.2003");
    // The delimiter inside a folder's name would split it in two.
    EXPECT_EQ(JoinMailboxLevels({"Outlook Express", "v1.2 notes"}, '.'),
              "Outlook Express.v1_2 notes");
    EXPECT_EQ(JoinMailboxLevels({"Outlook Express", "a/b"}, '/'), "Outlook Express/a_b");
    EXPECT_EQ(JoinMailboxLevels({"Outlook Express", "Inbox"}, '\0'), "Outlook Express/Inbox");
}

}  // namespace
}  // namespace dorvane::upload
