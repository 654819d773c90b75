#pragma once

// What the windows tell the user in words: the notices of their commands, the progress
// dialog's titles and the status bar's texts. Both windows show these same texts; they
// differ only in how they put them on the screen. Texts are 8-bit, as paths and mail texts
// are, and each window converts them for display.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/store_export.h"
#include "store/uoexpress.h"

namespace dorvane::ui {

inline constexpr std::string_view kCorruptedFileNotice =
    "The file is corrupted. Please click \"Recover\" on the toolbar to recover messages as "
    "much as possible.";
inline constexpr std::string_view kChooseDirectoryTitle = "Please Choose A Directory";
inline constexpr std::string_view kNoDirectoryNotice =
    "Please firstly CHOOSE A DIRECTORY or we can not save files";
inline constexpr std::string_view kNoSelectionNotice =
    "Please Choose a message for extract at least!";
inline constexpr std::string_view kEmptyListSearchNotice =
    "The Choosed mailbox does not has any email for search!";
inline constexpr std::string_view kSaveToUnavailableNotice = "The \"Save to\" path is unavailable!";
inline constexpr std::string_view kSourceUnavailableNotice = "The sourcefile is unavailable!";

// The product's web page: the about box's web link shows it and the browser is given it.
inline constexpr std::string_view kWebAddress = "https://dorvane.example.org/";
// Support's mail address: the support link shows it, and "mailto:" plus it goes to the shell.
inline constexpr std::string_view kSupportAddress = "support@dorvane.example.org";
// The help file's name; src/ui/common/help_file.h says where Help looks for it.
inline constexpr std::string_view kHelpFileName = "help.chm";

// The about box's version line ("Version 0.1.0") and legal notice line, in UTF-8: they
// are the program's own texts, not a mail file's.
std::string VersionLine();
std::string LegalNoticeLine();

// The progress dialog's title between operations.
inline constexpr std::string_view kIdleProgressTitle = "processing";
// The progress titles of showing a list, of the recovery scan and of an extract run, each
// followed by the mail file's name without its directory.
std::string AnalyzingTitle(const std::string& mailFile);
std::string ScanningTitle(const std::string& mailFile);
std::string ExtractingTitle(const std::string& mailFile);
// The progress label of a count: "done/total".
std::string CountLabel(std::int64_t done, std::int64_t total);

// "N messages recovered." in its box, and without the full stop in the status bar.
std::string RecoveredNotice(std::size_t count);
std::string RecoveredOutcome(std::size_t count);

// The status bar's count: "1 message", "20 messages"; after a search "Search: 5 of 20 shown".
std::string MessageCountText(std::size_t count);
std::string SearchCountText(std::size_t shown, std::size_t listed);

// The box when a typed search text holds a character the chosen character set has no code
// for: no text stored in that set could match it. Both texts and the answer in UTF-8, as
// what the user typed need not fit the system's code page.
std::string UncodedCriterionNotice(const std::string& typed, const std::string& charsetName);

// The status bar's note on what reading the loaded file warned about; empty for nothing.
// An index that listed nothing although the file holds text points to Recover.
std::string FileWarningsNote(const std::vector<ReadWarning>& warnings, std::size_t listed);

// The status bar's note after an extract run: "3 messages written to DIR".
std::string ExtractOutcomeText(std::size_t written, const std::string& directory);

// The box at the end of a batch run, after a cancel too: what was written by then is on
// disk, and losing count of a failed file would be a failure reported as success.
std::string BatchRunNotice(const ExportTally& tally);

// File > Export Store: the box when no store is loaded, and what the dialog says of the
// Thunderbird folders it writes.
inline constexpr std::string_view kNoStoreNotice =
    "Export Store writes a whole store: open its folders.dbx first.";
inline constexpr std::string_view kThunderbirdFoldersNote =
    "Close Thunderbird, copy the folders into your profile's Mail/Local Folders/ directory, "
    "then start Thunderbird.";
// The progress title while a store export writes a folder: "Exporting Inbox/Work".
std::string ExportingFolderTitle(const std::string& folder);
// The line a run's box ends with when the run met damaged files, whose messages it still
// wrote but may have cut or salvaged: how many warnings, and the first ("FILE: TEXT").
// Empty for a run without any.
std::string DamageNotice(const std::vector<FileWarning>& warnings);
// The box at the end of a store export, after a cancel too: where it went, the counts, the
// manifest when one was written (empty: none), the first failure and the first warning
// about a damaged file, so that none goes unnoticed.
std::string StoreExportNotice(const std::string& destination, const ExportTally& tally,
                              bool cancelled, const std::string& manifest);
// The box at the end of Find Mail Stores' Rescue All, in the same words: where it went,
// how many stores and loose files were found, the counts, the manifest, the first
// failure and the first warning.
std::string RescueNotice(const std::string& destination, std::size_t stores, std::size_t files,
                         const ExportTally& tally, bool cancelled, const std::string& manifest);

// The boxes shown when the shell finds nothing to open the preview, the help file, the web
// page or a new mail with.
std::string NoViewerNotice(const std::string& tempEmlPath);
std::string NoHelpViewerNotice(const std::string& helpFilePath);
std::string NoBrowserNotice();
std::string NoMailProgramNotice();

}  // namespace dorvane::ui
