/*
 * Writes the run's warnings and failures to standard error, flushing standard output first so that
 * both streams appear in order on a terminal. It also keeps one file-wide flag that
 * WarningsReported hands back once the command is done.
 */
#include "cli/diagnostics.h"

#include <iostream>

namespace dorvane::cli {

namespace {
// Set by every warning printed and never cleared, so it stays true for the rest of the process.
bool warned = false;
}

void ReportWarnings(const std::string& file, const std::vector<ReadWarning>& warnings) {
    // An empty list prints nothing, skips the flush and leaves the flag as it was.
    if (warnings.empty()) return;
    // What was printed so far comes first, so a terminal shows each warning after the
    // output it concerns.
    std::cout.flush();
    for (const ReadWarning& warning : warnings) {
        std::cerr << "dorvane-cli: warning: " << file << ": " << warning.Text;
        if (warning.SalvageHelps) std::cerr << "; try: dorvane-cli recover " << file;
        std::cerr << "\n";
    }
    warned = true;
}

void ReportWarnings(const std::vector<FileWarning>& warnings) {
    for (const FileWarning& warning : warnings) ReportWarnings(warning.File, {warning.Warning});
}

void ReportFailures(const std::vector<std::string>& failures) {
    std::cout.flush();
    for (const std::string& failure : failures) std::cerr << "dorvane-cli: " << failure << "\n";
}

CommandError NoMessageAt(const std::string& file, std::int32_t offset) {
    return CommandError(file + ": no message at offset " + std::to_string(offset));
}

bool WarningsReported() {
    return warned;
}

}  // namespace dorvane::cli
