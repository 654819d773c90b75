/*
 * Adds the "verify" subcommand, which checks a manifest's files against what it recorded. Each
 * missing or changed file is named on standard error and the summary is printed on standard
 * output. The command exits with status 1 if any file is missing or changed.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "manifest/manifest.h"

namespace dorvane::cli {

void AddVerifyCommand(CLI::App& app) {
    auto manifest = std::make_shared<std::string>();
    CLI::App* verify = app.add_subcommand(
        "verify", "Check the files a manifest names against the bytes written into them");
    verify->add_option("MANIFEST", *manifest, "the manifest of an export run")->required();
    verify->callback([manifest] {
        const VerifyResult result = VerifyManifest(*manifest);
        for (const std::string& path : result.Missing) std::cerr << "missing: " << path << "\n";
        for (const std::string& path : result.Changed) std::cerr << "changed: " << path << "\n";
        std::cout << VerifySummary(result) << "\n";
        if (!result.Missing.empty() || !result.Changed.empty()) throw CLI::RuntimeError(1);
    });
}

}  // namespace dorvane::cli
