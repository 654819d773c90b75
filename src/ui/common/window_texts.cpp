/*
 * Builds the fixed English texts the windows show: progress dialog titles, count labels,
 * status-bar notes and message-box notices. Most of them join their arguments with a path's
 * file-name part or a count with its noun. FileWarningsNote and the export notices condense a
 * warning list or a tally into one line or a few. Nothing here reads files or keeps state, so each
 * text depends only on its arguments and on whether the build targets Windows.
 */
#include "ui/common/window_texts.h"

#include <algorithm>
#include <utility>

#include "store/store_paths.h"

namespace dorvane::ui {

namespace {

std::string Messages(std::size_t count) {
    // Only a count of exactly 1 is singular: 0 gives "0 messages", 1 gives "1 message".
    return std::to_string(count) + (count == 1 ? " message" : " messages");
}

}  // namespace

std::string VersionLine() {
    return std::string("Version ") + DORVANE_VERSION;
}

std::string LegalNoticeLine() {
    return "Copyright \u00A9 2026 The Dorvane developers. MIT licence.";
}

std::string AnalyzingTitle(const std::string& mailFile) {
    // Only the file's name appears: "C:\Store\Inbox.dbx" gives "Analyzing the
    // mailbox---Inbox.dbx".
    return "Analyzing the mailbox---" + FileNamePart(mailFile);
}

std::string ScanningTitle(const std::string& mailFile) {
    // "Scaning" as the users of the earlier versions have always read it.
    return "Scaning the mailbox---" + FileNamePart(mailFile);
}

std::string ExtractingTitle(const std::string& mailFile) {
    // The title reuses the dialog's idle title, so changing that constant changes both texts.
    return std::string(kIdleProgressTitle) + "---" + FileNamePart(mailFile);
}

std::string CountLabel(std::int64_t done, std::int64_t total) {
    // For example 12 and 340 give "12/340".
    return std::to_string(done) + '/' + std::to_string(total);
}

std::string RecoveredNotice(std::size_t count) {
    // The box and the status note share one wording; the box only adds the full stop.
    return RecoveredOutcome(count) + '.';
}

std::string RecoveredOutcome(std::size_t count) {
    // No singular: "1 messages recovered." is what the box has always said.
    return std::to_string(count) + " messages recovered";
}

std::string MessageCountText(std::size_t count) {
    return Messages(count);
}

std::string SearchCountText(std::size_t shown, std::size_t listed) {
    return "Search: " + std::to_string(shown) + " of " + std::to_string(listed) + " shown";
}

std::string UncodedCriterionNotice(const std::string& typed, const std::string& charsetName) {
    return "\"" + typed + "\" cannot be found: " + charsetName +
           " has no code for some of its characters. Choose the mail's Character Set in the "
           "Actions menu.";
}

std::string FileWarningsNote(const std::vector<ReadWarning>& warnings, std::size_t listed) {
    // With no warnings there is no note, and the status bar shows nothing about damage.
    if (warnings.empty()) return {};
    // An empty list with an IndexMissesText warning anywhere in the list overrides the
    // first-warning note, so the note points only to Recover.
    if (listed == 0 && std::any_of(warnings.begin(), warnings.end(), [](const ReadWarning& w) {
            return w.What == ReadWarning::Kind::IndexMissesText;
        })) {
        return "Index damaged: use Recover to look for more messages";
    }
    // Only the first warning's text is shown and the rest are counted: three warnings give "File
    // damaged: <first> (and 2 more)".
    std::string note = "File damaged: " + warnings.front().Text;
    if (warnings.size() > 1) note += " (and " + std::to_string(warnings.size() - 1) + " more)";
    // Only the first warning's SalvageHelps decides the Recover hint; the flags of later warnings
    // are never looked at.
    if (warnings.front().SalvageHelps) note += "; use Recover to look for more messages";
    return note;
}

std::string ExtractOutcomeText(std::size_t written, const std::string& directory) {
    return Messages(written) + " written to " + directory;
}

std::string BatchRunNotice(const ExportTally& tally) {
    std::string notice = BatchNotice(tally);
    // Write failures add their notice on a line of its own.
    if (tally.WriteFailures > 0) notice += "\n" + WriteFailureNotice(tally);
    return notice;
}

std::string ExportingFolderTitle(const std::string& folder) {
    return "Exporting " + folder;
}

namespace {

// What a store export's and a rescue's boxes end with: the manifest, the attachments that
// could not be written and the first failure.
std::string ExportNoticeEnd(std::string notice, const ExportTally& tally,
                            const std::string& manifest) {
    // Each part is added on its own line only when it has content, in the order manifest,
    // attachments, failure, damage.
    if (!manifest.empty()) notice += "\nManifest: " + manifest;
    if (tally.BesideFailures > 0) {
        notice += "\n" + std::to_string(tally.BesideFailures) +
                  (tally.BesideFailures == 1 ? " attachment" : " attachments") +
                  " could not be written.";
    }
    // A recorded failure text takes precedence; the general write-failure notice appears only when
    // no text was recorded but WriteFailures is above 0, so the two never both appear.
    if (!tally.Failures.empty()) {
        notice += "\nFirst failure: " + tally.Failures.front();
    } else if (tally.WriteFailures > 0) {
        notice += "\n" + WriteFailureNotice(tally);
    }
    if (!tally.Warnings.empty()) notice += "\n" + DamageNotice(tally.Warnings);
    return notice;
}

}  // namespace

std::string DamageNotice(const std::vector<FileWarning>& warnings) {
    if (warnings.empty()) return {};
    const FileWarning& first = warnings.front();
    const std::string what = first.File + ": " + first.Warning.Text;
    // One warning gives "1 warning about a damaged file: Inbox.dbx: <text>"; more give the count
    // and the first warning only.
    if (warnings.size() == 1) return "1 warning about a damaged file: " + what;
    return std::to_string(warnings.size()) + " warnings about damaged files; the first: " + what;
}

std::string StoreExportNotice(const std::string& destination, const ExportTally& tally,
                              bool cancelled, const std::string& manifest) {
    // Cancelled and finished exports differ only in the opening words; the destination, summary
    // and ending follow either way.
    std::string notice = cancelled ? "Export cancelled; what was written until then is in "
                                   : "The store was exported to ";
    notice += destination + ".\n" + StoreExportSummary(tally);
    return ExportNoticeEnd(std::move(notice), tally, manifest);
}

std::string RescueNotice(const std::string& destination, std::size_t stores, std::size_t files,
                         const ExportTally& tally, bool cancelled, const std::string& manifest) {
    std::string notice = cancelled ? "Rescue cancelled; what was written until then is in "
                                   : "The rescue was written to ";
    // The store and loose-file counts come from the caller; the tally supplies the rest of the
    // summary.
    notice += destination + ".\n" + std::to_string(stores) + " stores and " +
              std::to_string(files) + " loose files: " + StoreExportSummary(tally);
    return ExportNoticeEnd(std::move(notice), tally, manifest);
}

std::string NoHelpViewerNotice(const std::string& helpFilePath) {
    std::string notice =
        "No program is set up to open help.chm. The help is the file " + helpFilePath;
#ifdef _WIN32
    // On Windows the notice ends at the path; elsewhere it suggests a viewer instead of ending
    // with a full stop.
    return notice + '.';
#else
    // Desktops seldom come with a viewer for the format.
    return notice + "; a CHM viewer such as xchm opens it.";
#endif
}

std::string NoBrowserNotice() {
    return "No program is set up to open web pages. The address is " + std::string(kWebAddress) +
           ".";
}

std::string NoMailProgramNotice() {
    return "No program is set up to send mail. Write to " + std::string(kSupportAddress) + ".";
}

std::string NoViewerNotice(const std::string& tempEmlPath) {
    // The path is where the preview wrote the message, so the user can still find it by hand.
    return "No program is set up to open .eml files. The message is saved as " + tempEmlPath + ".";
}

}  // namespace dorvane::ui
