// UploadStore against a real server, which store_upload_test.sh starts and names through
// DORVANE_TEST_IMAP_PORT and DORVANE_TEST_IMAP_CA; skipped without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../temp_dir.h"
#include "mail_store_builder.h"
#include "upload/imap_session.h"
#include "upload/store_upload.h"

namespace dorvane::upload {
namespace {

fixture::MessageSpec Message(const std::string& id, const std::string& date,
                             const std::string& body) {
    fixture::MessageSpec m;
    m.MessageId = id;
    m.Subject = "About " + body;
    m.Text = "From: someone@example.org\r\nSubject: " + m.Subject + "\r\n" +
             (date.empty() ? "" : "Date: " + date + "\r\n") +
             (id.empty() ? "" : "Message-ID: " + id + "\r\n") + "\r\n" + body + "\r\n";
    return m;
}

// The servers that store_upload_test.sh starts; each test builds a store of its own.
class UploadToServer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DORVANE_TEST_IMAP_PORT") == nullptr) {
            GTEST_SKIP() << "no IMAP server given (DORVANE_TEST_IMAP_PORT)";
        }
    }

    // The account on the server that the port variable names, under prefix.
    static ImapAccount Account(const char* portVariable, const std::string& prefix,
                               const char* caVariable = "DORVANE_TEST_IMAP_CA") {
        const char* port = std::getenv(portVariable);
        if (port == nullptr) throw std::runtime_error(std::string(portVariable) + " is not set");
        ImapAccount account =
            ParseImapUrl(std::string("imap://test@127.0.0.1:") + port + "/" + prefix);
        account.Password = "secret";
        if (const char* ca = std::getenv(caVariable)) account.CaFile = ca;
        return account;
    }

    // A store of the given folders; files gives each folder file its messages.
    std::string Store(const std::vector<fixture::FolderSpec>& folders,
                      const std::map<std::string, std::vector<fixture::MessageSpec>>& files) {
        fixture::BuildCatalogue(folders).Save(dir_.File("folders.dbx"));
        for (const auto& [name, messages] : files) {
            fixture::BuildMessageFile(messages).Save(dir_.File(name));
        }
        return dir_.File("folders.dbx");
    }

    UploadTally Upload(const std::vector<fixture::MessageSpec>& inbox) {
        return UploadStore(Store({{"Outlook Express", 0, 0, ""}, {"Inbox", 1, 0, "Inbox.dbx"}},
                                 {{"Inbox.dbx", inbox}}),
                           Account("DORVANE_TEST_IMAP_PORT", "Undated"), {});
    }

    testing::TempDir dir_;
};

// A message without a Message-ID is known by its Date and size; the server is asked for
// the Date of those messages alone, which need not be next to each other.
TEST_F(UploadToServer, RerunKnowsMessagesWithoutMessageIdByDateAndSize) {
    const std::string monday = "Mon, 3 Mar 2003 10:00:00 +0100";
    const std::string tuesday = "Tue, 4 Mar 2003 10:00:00 +0100";
    std::vector<fixture::MessageSpec> inbox = {
        Message("<a@example.org>", monday, "first"),
        Message("", monday, "second"),
        Message("<c@example.org>", tuesday, "third"),
        Message("", tuesday, "twin"),
        Message("", tuesday, "twin"),               // the same message twice stays two
        Message("", monday, "second, but longer"),  // same Date, another size
        Message("", "", "no date at all"),
    };
    const UploadTally first = Upload(inbox);
    EXPECT_EQ(first.Uploaded, inbox.size());
    EXPECT_TRUE(first.Failures.empty()) << first.Failures.front();

    const UploadTally again = Upload(inbox);
    EXPECT_EQ(again.Uploaded, 0u);
    EXPECT_EQ(again.AlreadyThere, inbox.size());

    // One more of each kind: only they go.
    inbox.push_back(Message("", tuesday, "twin"));
    inbox.push_back(Message("", monday, "new on monday"));
    inbox.push_back(Message("<d@example.org>", tuesday, "fourth"));
    const UploadTally more = Upload(inbox);
    EXPECT_EQ(more.Uploaded, 3u);
    EXPECT_EQ(more.AlreadyThere, inbox.size() - 3);
    EXPECT_EQ(more.Failed, 0u);
}

// Folder names go in UTF-8 to a server that offers UTF8=ACCEPT and enables it (the relay
// in front of Dovecot), in modified UTF-7 to one that offers it but does not enable it;
// either way the server holds the names meant, and a rerun finds the mailboxes there.
TEST_F(UploadToServer, MailboxNamesInUtf8OnlyWhereTheServerEnablesIt) {
    const std::string catalogue =
        Store({{"Outlook Express", 0, 0, ""},
               {"Entw\u00fcrfe", 1, 0, "Drafts.dbx"},
               {"\u00dcber", 2, 0, ""},
               {"Ordner \u2713", 3, 2, "Folder.dbx"}},
              {{"Drafts.dbx", {Message("<1@example.org>", "", "one")}},
               {"Folder.dbx",
                {Message("<2@example.org>", "", "two"), Message("<3@example.org>", "", "three")}}});
    struct Server {
        const char* Port;
        const char* DovecotPort;  // the Dovecot that holds the mail
        const char* Ca;
        const char* Prefix;
    };
    const Server through[] = {
        {"DORVANE_TEST_UTF8_PORT", "DORVANE_TEST_IMAP_PORT", "DORVANE_TEST_IMAP_CA", "Enabled"},
        {"DORVANE_TEST_ANNOUNCING_PORT", "DORVANE_TEST_ANNOUNCING_PORT",
         "DORVANE_TEST_ANNOUNCING_CA", "Announced"},
    };
    EXPECT_TRUE(ImapSession(Account("DORVANE_TEST_UTF8_PORT", "")).Utf8Names());
    EXPECT_FALSE(
        ImapSession(Account("DORVANE_TEST_ANNOUNCING_PORT", "", "DORVANE_TEST_ANNOUNCING_CA"))
            .Utf8Names());
    for (const Server& server : through) {
        SCOPED_TRACE(server.Port);
        const ImapAccount account = Account(server.Port, server.Prefix, server.Ca);
        const UploadTally first = UploadStore(catalogue, account, {});
        EXPECT_EQ(first.Uploaded, 3u);
        EXPECT_TRUE(first.Failures.empty()) << first.Failures.front();
        const UploadTally again = UploadStore(catalogue, account, {});
        EXPECT_EQ(again.AlreadyThere, 3u);
        EXPECT_TRUE(again.Failures.empty()) << again.Failures.front();
    }
    // What each Dovecot holds, in its own modified UTF-7, with "." between levels.
    for (const Server& server : through) {
        SCOPED_TRACE(server.Prefix);
        ImapSession dovecot(Account(server.DovecotPort, server.Prefix, server.Ca));
        const std::vector<std::string> names = dovecot.Mailboxes();
        const std::string prefix = server.Prefix;
        for (const auto& [name, count] :
             {std::pair{prefix + ".Entw&APw-rfe", 1u}, {prefix + ".&ANw-ber.Ordner &JxM-", 2u}}) {
            ASSERT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
            EXPECT_EQ(dovecot.Select(name, true).Exists, count) << name;
        }
    }
}

}  // namespace
}  // namespace dorvane::upload
