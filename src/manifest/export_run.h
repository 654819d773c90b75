#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/store_export.h"
#include "manifest/manifest.h"
#include "platform/text_charset.h"

namespace dorvane {

// What every front-end sets up alike around an export: the run's settings, the charset that
// reads the store's 8-bit folder names, and the manifest when one is asked for, told of
// each message the run considers.
class ExportRun {
  public:
    // manifest is the manifest's path, empty for none. Throws RefusedOutput when it names one
    // of inputs, and platform::UserError when it cannot be written there.
    ExportRun(const ExportSettings& settings, std::unique_ptr<platform::Charset> charset,
              const std::string& manifest, const std::vector<std::string>& inputs);

    ExportSettings& Settings() { return settings_; }
    const platform::Charset& Charset() const { return *charset_; }
    // Puts the manifest in place, when there is one; throws platform::UserError naming its
    // path when it cannot.
    void Finish();

  private:
    ExportSettings settings_;
    std::unique_ptr<platform::Charset> charset_;
    std::unique_ptr<ManifestWriter> manifest_;
};

}  // namespace dorvane
