#pragma once

#include <CLI/CLI.hpp>

namespace dorvane::cli {

// Each subcommand registers itself on the application; its callback does the work and
// throws platform::UserError (or PlatformError, for the machine's failures) for the errors
// the user is shown.
void AddListCommand(CLI::App& app);
void AddCatCommand(CLI::App& app);
void AddRecoverCommand(CLI::App& app);
void AddWhereCommand(CLI::App& app);
void AddTreeCommand(CLI::App& app);
void AddExtractCommand(CLI::App& app);
void AddBatchCommand(CLI::App& app);
void AddExportStoreCommand(CLI::App& app);
void AddDeletedCommand(CLI::App& app);
void AddVerifyCommand(CLI::App& app);
void AddFindCommand(CLI::App& app);
void AddRescueCommand(CLI::App& app);
#ifndef _WIN32
// Reading messages needs GMime, which the Windows build does without.
void AddShowCommand(CLI::App& app);
// Uploading needs libetpan, which the Windows build does without too.
void AddUploadCommand(CLI::App& app);
#endif

}  // namespace dorvane::cli
