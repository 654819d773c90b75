#pragma once

#include <cstddef>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/store_export.h"
#include "platform/text_charset.h"

namespace dorvane {

// The record of a run that a person (or a script) can check later: JSON Lines, one object
// per message considered, in the order handled, then {"Summary": {...}} with the count of
// each status. It is written beside the outputs as "PATH" only once the run is over, so a
// manifest that is there is whole.
// The statuses of an export's messages, and of an upload's.
inline const std::vector<std::string> kExportStatuses = {"written", "unchanged", "recovered",
                                                         "deleted", "failed"};
inline const std::vector<std::string> kUploadStatuses = {"uploaded", "already there", "failed"};

class ManifestWriter {
  public:
    // folderCharset reads the 8-bit folder names of the store; statuses are those the
    // summary counts even when no message has them. Throws platform::UserError naming path
    // when the manifest cannot be written there.
    ManifestWriter(const std::string& path, const platform::Charset& folderCharset,
                   const std::vector<std::string>& statuses = kExportStatuses);
    ~ManifestWriter();
    ManifestWriter(const ManifestWriter&) = delete;
    ManifestWriter& operator=(const ManifestWriter&) = delete;

    void Add(const MessageOutcome& outcome);
    // Writes the summary line and puts the manifest in place; throws platform::UserError
    // naming the path when it cannot.
    void Finish();

    // Makes a run's settings tell this manifest of each message.
    void Watch(ExportSettings& settings);

  private:
    std::string path_;
    std::string partial_;
    const platform::Charset& folderCharset_;
    std::ofstream out_;
    std::map<std::string, std::size_t> counts_;
    bool finished_ = false;
};

// What checking a manifest's outputs found.
struct VerifyResult {
    std::size_t Verified = 0;
    std::vector<std::string> Missing;  // outputs no longer there
    std::vector<std::string> Changed;  // outputs whose bytes differ from those written
};

// Reads back every output the manifest at path names that can be read back exactly: files
// of their own (.eml, Maildir) and mbox messages by their place in the mbox, each compared
// by its SHA-256 with what was written. Messages that failed are not counted. Throws
// platform::UserError when the manifest cannot be read or a line of it is not JSON.
VerifyResult VerifyManifest(const std::string& path);

// "N verified, M missing, K changed."
std::string VerifySummary(const VerifyResult& result);

}  // namespace dorvane
