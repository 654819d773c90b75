/*
 * Adds the "upload" subcommand, which copies every folder of a store into an IMAP account.
 * RunUpload checks the catalogue, parses the URL and fetches the password from a file or the
 * environment. It can also open a manifest that records the outcome of each message. UploadStore
 * then runs with a ProgressLine as its observer, which redraws one status line on standard error
 * while messages are sent. The order matters: the progress line is erased before the manifest is
 * finished and before the summary, warnings and failures are printed.
 */
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/charset_option.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "export/store_export.h"
#include "manifest/manifest.h"
#include "platform/platform_error.h"
#include "store/uoexpress.h"
#include "upload/imap_session.h"
#include "upload/store_upload.h"

namespace dorvane::cli {

namespace {

struct UploadOptions {
    std::string Catalogue;
    std::string Url;
    bool IncludeDeleted = false;
    bool DryRun = false;
    std::string Manifest;
    std::string CaFile;
    std::string PasswordFile;
    CharsetOption Charset;
};

// The password from the file the user named (its first line), else the environment; never
// from the command line, where other users of the machine could read it.
std::string Password(const UploadOptions& options) {
    if (!options.PasswordFile.empty()) {
        // Read in binary so a CRLF line keeps its carriage return, which is then dropped, so files
        // written on Windows give the same password.
        std::ifstream in(options.PasswordFile, std::ios::binary);
        std::string line;
        // Fails on an unreadable or empty file; a file whose first line is empty yields an empty
        // password.
        if (!in || !std::getline(in, line)) {
            throw CommandError("cannot read the password file " + options.PasswordFile);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    if (const char* password = std::getenv("DORVANE_IMAP_PASSWORD")) return password;
    // A missing password is treated as a usage error rather than a failure of the upload.
    throw CLI::ValidationError("password",
                               "set DORVANE_IMAP_PASSWORD or give --password-file FILE");
}

// "Inbox: 1200 of 5000, 850 messages/s" on one line of a terminal, redrawn in place.
class ProgressLine : public upload::UploadObserver {
  public:
    // The line is drawn only when standard error is a terminal; in a log, the cursor-control
    // sequences would be noise.
    ProgressLine() : shown_(isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() override {
        // "\r\033[K" returns to the start of the line and clears it, so the summary that follows
        // is not printed over old progress.
        if (drawn_) std::cerr << "\r\033[K" << std::flush;
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void MailboxStarted(const std::string& mailbox, std::size_t, std::size_t) override {
        mailbox_ = mailbox;
    }
    void Progress(std::size_t done, std::size_t total) override {
        // Counted across all mailboxes and even when not drawn, so the rate covers the whole run
        // since the observer was made.
        ++messages_;
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most every 200 ms, but the first line and the last message of a mailbox (done
        // == total) are always drawn, so each mailbox ends showing its full count.
        if (drawn_ && done != total && now - lastDrawn_ < std::chrono::milliseconds(200)) return;
        lastDrawn_ = now;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        // Messages per second since the start, truncated: 1700 messages after 2 s prints 850.
        const auto rate = static_cast<long long>(seconds > 0 ? messages_ / seconds : 0);
        std::cerr << "\r\033[K" << mailbox_ << ": " << done << " of " << total << ", " << rate
                  << " messages/s" << std::flush;
        drawn_ = true;
    }

  private:
    bool shown_;
    bool drawn_ = false;
    std::string mailbox_;
    std::size_t messages_ = 0;
    // Set when the observer is constructed, just before UploadStore runs, so the rate counts only
    // upload time.
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDrawn_;
};

void RunUpload(const UploadOptions& options) {
    if (!IsCatalogueFile(options.Catalogue)) {
        throw platform::UserError("Not a folder catalogue (folders.dbx): " + options.Catalogue);
    }
    upload::ImapAccount account;
    try {
        // A bad URL is reported as a validation error on the URL argument rather than as a plain
        // user error.
        account = upload::ParseImapUrl(options.Url);
    } catch (const platform::UserError& error) {
        throw CLI::ValidationError("URL", error.what());
    }
    account.CaFile = options.CaFile;
    account.Password = Password(options);
    const std::unique_ptr<platform::Charset> charset = options.Charset.Chosen();
    std::optional<ManifestWriter> manifest;
    if (!options.Manifest.empty()) {
        // Checked before the manifest is opened for writing, so naming the catalogue as the
        // manifest cannot overwrite it.
        RefuseInputAsOutput(options.Catalogue, options.Manifest);
        manifest.emplace(options.Manifest, *charset, kUploadStatuses);
    }
    upload::UploadSettings settings;
    settings.IncludeDeleted = options.IncludeDeleted;
    settings.DryRun = options.DryRun;
    settings.FolderCharset = charset.get();
    // Captures the manifest by reference; this is sound because the optional lives until after
    // UploadStore returns.
    if (manifest)
        settings.Outcomes = [&](const MessageOutcome& outcome) { manifest->Add(outcome); };
    upload::UploadTally tally;
    {
        ProgressLine progress;
        try {
            tally = upload::UploadStore(options.Catalogue, account, settings, &progress);
        } catch (const upload::ImapError& error) {
            // IMAP errors become command errors, so they are reported like other failures of the
            // command.
            throw CommandError(error.what());
        }
    }
    if (manifest) manifest->Finish();
    std::cout << upload::UploadSummary(tally, options.DryRun) << "\n";
    ReportWarnings(tally.Warnings);
    ReportFailures(tally.Failures);
    // Exit status 1 when any message failed or the upload stopped early; warnings alone do not set
    // it.
    if (tally.Failed > 0 || tally.Stopped) throw CLI::RuntimeError(1);
}

}  // namespace

void AddUploadCommand(CLI::App& app) {
    auto options = std::make_shared<UploadOptions>();
    CLI::App* command =
        app.add_subcommand("upload", "Upload every folder of a store into an IMAP account");
    command->add_option("CATALOGUE", options->Catalogue, "the store's folders.dbx")->required();
    command
        ->add_option("URL", options->Url,
                     "imaps://USER@HOST[:PORT][/PREFIX] or imap://USER@HOST[:PORT][/PREFIX]")
        ->required();
    command->add_flag("--include-deleted", options->IncludeDeleted,
                      "also upload each folder's deleted messages, into \"NAME (deleted)\"");
    // Kept so --dry-run can be declared mutually exclusive with it.
    CLI::Option* manifest =
        command->add_option("--manifest", options->Manifest,
                            "write a JSON Lines record of each message and what became of it");
    // A dry run uploads nothing: a record of it would say "uploaded" of what was not.
    command
        ->add_flag("--dry-run", options->DryRun,
                   "say what would be uploaded, changing nothing on the server")
        ->excludes(manifest);
    command->add_option("--ca-file", options->CaFile,
                        "trust this certificate (PEM) too, e.g. your own server's");
    command->add_option("--password-file", options->PasswordFile,
                        "read the password from the first line of FILE");
    AddCharsetOption(command, options->Charset);
    command->footer(
        "The password comes from the environment variable DORVANE_IMAP_PASSWORD or from "
        "--password-file, never from the command line. imaps:// uses TLS from the start "
        "(port 993); imap:// (port 143) requires STARTTLS, except to this machine. The "
        "store's folders become mailboxes under PREFIX (default \"Outlook Express\"); "
        "messages already there (same Message-ID and size) are not sent again, so a "
        "rerun after an interruption uploads only what is missing.\n"
        "Exit status: 0 uploaded, 1 a failure (each named on standard error), 2 usage, "
        "3 uploaded with warnings about damaged files.");
    command->callback([options] { RunUpload(*options); });
}

}  // namespace dorvane::cli
