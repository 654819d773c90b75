/*
 * Holds an export's settings and charset. Given a manifest path, it checks that path against each
 * input, opens a ManifestWriter and makes the settings report each message to it.
 */
#include "manifest/export_run.h"

namespace dorvane {

ExportRun::ExportRun(const ExportSettings& settings, std::unique_ptr<platform::Charset> charset,
                     const std::string& manifest, const std::vector<std::string>& inputs)
    : settings_(settings), charset_(std::move(charset)) {
    if (manifest.empty()) return;
    for (const std::string& input : inputs) RefuseInputAsOutput(input, manifest);
    manifest_ = std::make_unique<ManifestWriter>(manifest, *charset_);
    manifest_->Watch(settings_);
}

void ExportRun::Finish() {
    if (manifest_) manifest_->Finish();
}

}  // namespace dorvane
