#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/store_export.h"
#include "store/uoexpress.h"

namespace dorvane::cli {

// The lines the commands write to standard error beside their output. Each warning is
// "dorvane-cli: warning: FILE: TEXT", ending in "; try: dorvane-cli recover FILE" where the
// recovery scan may find what the index could not reach. Once any warning is printed the
// run ends with status 3 (finished with warnings) unless it fails.
void ReportWarnings(const std::string& file, const std::vector<ReadWarning>& warnings);
void ReportWarnings(const std::vector<FileWarning>& warnings);

// "dorvane-cli: PATH: reason" for each source or folder a run could not read or write.
void ReportFailures(const std::vector<std::string>& failures);

// True once a warning has been printed.
bool WarningsReported();

// An error whose text the user is shown after "dorvane-cli: ", with exit status 1.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "FILE: no message at offset N", for the commands that read one message's text and got
// nothing there.
CommandError NoMessageAt(const std::string& file, std::int32_t offset);

}  // namespace dorvane::cli
