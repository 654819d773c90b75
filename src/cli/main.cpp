// dorvane-cli: the store reader for scripts and servers. Parse the arguments, run the
// subcommand, turn its error into a message and an exit status.

#include <clocale>
#include <iostream>

#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/output.h"
#include "export/store_export.h"
#include "platform/platform_error.h"

namespace {

// Exit statuses, as documented in the README.
constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr int kWarnings = 3;

// The usage of the command that was called, else of the program.
std::string UsageOf(const CLI::App& app) {
    for (const CLI::App* command : app.get_subcommands()) return command->help();
    return "usage: dorvane-cli COMMAND [ARGS...]   (dorvane-cli --help lists them)\n";
}

int Run(int argc, char** argv) {
    // Dates follow the user's LC_TIME, as in the window; nothing else depends on the locale.
    std::setlocale(LC_TIME, "");
    const dorvane::cli::BinaryOutput output;

    CLI::App app{"Reads Outlook Express 5 mail stores.", "dorvane-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "dorvane-cli " DORVANE_VERSION);
    dorvane::cli::AddListCommand(app);
    dorvane::cli::AddCatCommand(app);
    dorvane::cli::AddRecoverCommand(app);
    dorvane::cli::AddWhereCommand(app);
    dorvane::cli::AddTreeCommand(app);
    dorvane::cli::AddExtractCommand(app);
    dorvane::cli::AddBatchCommand(app);
    dorvane::cli::AddExportStoreCommand(app);
    dorvane::cli::AddDeletedCommand(app);
    dorvane::cli::AddVerifyCommand(app);
    dorvane::cli::AddFindCommand(app);
    dorvane::cli::AddRescueCommand(app);
#ifndef _WIN32
    dorvane::cli::AddShowCommand(app);
    dorvane::cli::AddUploadCommand(app);
#endif

    try {
        app.parse(argc, argv);
    } catch (const CLI::RuntimeError& error) {
        // A command that has said what went wrong and only asks for its exit status.
        std::cout.flush();
        return error.get_exit_code();
    } catch (const CLI::CallForHelp&) {
        const auto called = app.get_subcommands();
        std::cout << (called.empty() ? app.help() : called.front()->help());
        return kSuccess;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return kSuccess;
    } catch (const CLI::ParseError& error) {
        std::cout.flush();
        std::cerr << UsageOf(app) << error.what() << "\n";
        return kUsage;
    } catch (const dorvane::RefusedOutput& error) {
        std::cout.flush();
        std::cerr << "dorvane-cli: " << error.what() << "\n";
        return kFailure;
    } catch (const dorvane::cli::CommandError& error) {
        std::cout.flush();
        std::cerr << "dorvane-cli: " << error.what() << "\n";
        return kFailure;
    } catch (const std::exception& error) {
        // Platform errors carry the user's text; anything else (memory exhausted, say)
        // still ends the command with its reason rather than an abort.
        std::cout.flush();
        std::cerr << error.what() << "\n";
        return kFailure;
    }
    std::cout.flush();
    if (!std::cout) return kFailure;
    return dorvane::cli::WarningsReported() ? kWarnings : kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (...) {
        // Setting up the commands or printing the help failed, out of memory most likely:
        // a failure status rather than an abort.
        return 1;
    }
}
