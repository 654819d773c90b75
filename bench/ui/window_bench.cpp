// The real main window, offscreen, doing Recover and Extract All of one folder file: the
// times to hold against dorvane-cli's for the same work (bench/run_window_bench.sh).
// Usage: dorvane-window-bench FOLDER.dbx OUTPUT_DIRECTORY [recover|extract]

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <QApplication>

#include "bench_interaction.h"
#include "ui/main/main_window.h"

namespace {

using dorvane::ui::bench::BenchInteraction;

// Runs work once and returns the time it took on the steady clock, truncated to whole
// milliseconds, so any work under a millisecond reports 0.
template <typename Work>
long long Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: dorvane-window-bench FOLDER.dbx OUTPUT_DIRECTORY [recover|extract]\n");
        return 2;
    }
    // With only two arguments this is empty and both stages run. Each stage below is skipped only
    // by the other stage's name, so any third word other than "recover" or "extract" also runs
    // both.
    const std::string only = argc == 4 ? argv[3] : "";
    QApplication application(argc, argv);
    BenchInteraction interaction(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    dorvane::ui::TForm1 window(interaction, [] { return std::string(); });
    window.show();

    if (only != "extract") {
        // The interaction answers the file chooser with argv[1]. The open happens before, and
        // outside, the timed lambda, so only Recover itself is measured.
        window.OpenMailFile();
        const long long recover = Milliseconds([&] { window.RecoverMessages(); });
        // The count is the message list as it stands after the work.
        std::printf("window Recover: %zu messages in %lld ms\n", window.State().MessageList.size(),
                    recover);
    }
    if (only != "recover") {
        // The file is opened again, so Extract All starts from a fresh open of the same file
        // rather than from what Recover left.
        window.OpenMailFile();
        const long long extract = Milliseconds([&] { window.ExtractAllMessages(); });
        std::printf("window Extract All: %zu messages in %lld ms\n",
                    window.State().MessageList.size(), extract);
    }
    return 0;
}
