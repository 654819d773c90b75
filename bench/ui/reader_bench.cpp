// The real main window, offscreen, opening the first message of a folder file in the
// reader: Read Message until the reader has been laid out and painted, warm, seven times
// (bench/run_reader_bench.sh). Prints the best and the median, then the time Show Source
// takes over the same message once.
// Usage: dorvane-reader-bench FOLDER.dbx WORK_DIRECTORY

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include "bench_interaction.h"
#include "ui/dialogs/reader_window.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_view.h"

namespace {

using dorvane::ui::FormReader;
using dorvane::ui::bench::BenchInteraction;

void CloseReader() {
    if (FormReader() != nullptr) FormReader()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorvane-reader-bench FOLDER.dbx WORK_DIRECTORY\n");
        return 2;
    }
    QApplication application(argc, argv);
    BenchInteraction interaction(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    dorvane::ui::TForm1 window(interaction, [] { return std::string(); });
    window.show();
    window.OpenMailFile();
    window.ListMail()->selectRow(0);

    constexpr int kRuns = 7;
    std::vector<long long> times;
    for (int run = 0; run <= kRuns; ++run) {
        CloseReader();
        const auto start = std::chrono::steady_clock::now();
        window.ReadCurrentMessage();
        // Shown means laid out and painted, not only made.
        QCoreApplication::processEvents();
        if (FormReader() != nullptr) FormReader()->repaint();
        const auto end = std::chrono::steady_clock::now();
        // The first run warms the caches and is not counted.
        if (run > 0) {
            times.push_back(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
        }
    }
    if (FormReader() == nullptr) {
        std::fprintf(stderr, "the reader did not open\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("reader: \"%s\", %d attachments\n", qPrintable(FormReader()->windowTitle()),
                FormReader()->AttachmentList->count());
    std::printf("Read Message: best %lld ms, median %lld ms (target: under 150 ms)\n",
                times.front(), times[times.size() / 2]);
    const auto start = std::chrono::steady_clock::now();
    FormReader()->SourceButton->click();
    QCoreApplication::processEvents();
    FormReader()->repaint();
    const auto end = std::chrono::steady_clock::now();
    std::printf("Show Source: %lld ms\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count()));
    return 0;
}
