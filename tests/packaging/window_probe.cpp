// A look inside the installed dorvane window, for the package test: loaded into the
// program with LD_PRELOAD, it waits for the main window, writes what it shows to the file
// named by DORVANE_PROBE_REPORT, presses Help, and ends the program. It uses only what Qt
// offers every program (widgets, actions, item models), so the window is the one the
// package installs, with no hook of its own. Lines of the report:
//   status: TEXT    each label of the status bar
//   row: A | B ...  each row of the message list
//   box: TEXT       each message box that came up, which the probe then closes
//   mime: TYPE      the file type the desktop gives DORVANE_PROBE_MIME_FILE by content
//   done            the end, after Help

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStatusBar>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

namespace {

// How often the probe looks at the window: the window shows its file within milliseconds
// of the start.
constexpr int kPollMilliseconds = 100;

void Report(const QString& line) {
    QFile report(qEnvironmentVariable("DORVANE_PROBE_REPORT"));
    if (!report.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&report) << line << '\n';
}

// A message box in front (an error at start-up, a notice from Help): its text reported,
// the box closed, so that the window never waits for a hand.
void CloseBoxes() {
    while (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Report(QStringLiteral("box: ") + box->text());
        box->done(QMessageBox::Ok);
    }
}

QMainWindow* ShownMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (window != nullptr && window->isVisible()) return window;
    }
    return nullptr;
}

void ReportWindow(QMainWindow& window) {
    for (const QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) Report(QStringLiteral("status: ") + label->text());
    }
    for (const QTableView* list : window.findChildren<QTableView*>()) {
        const QAbstractItemModel* model = list->model();
        for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                cells << model->index(row, column).data().toString();
            }
            Report(QStringLiteral("row: ") + cells.join(QStringLiteral(" | ")));
        }
    }
    const QString mimeFile = qEnvironmentVariable("DORVANE_PROBE_MIME_FILE");
    if (!mimeFile.isEmpty()) {
        Report(QStringLiteral("mime: ") +
               QMimeDatabase().mimeTypeForFile(mimeFile, QMimeDatabase::MatchContent).name());
    }
}

enum class Stage { WaitingForWindow, Ending };
Stage stage = Stage::WaitingForWindow;

// One tick of the probe's timer: the window reported and Help pressed once the window
// shows, the program ended at the tick after.
void Step() {
    if (stage == Stage::Ending) {
        QApplication::exit(0);
        return;
    }
    QMainWindow* window = ShownMainWindow();
    if (window == nullptr) return;
    ReportWindow(*window);
    if (auto* help = window->findChild<QAction*>(QStringLiteral("Dorvane Help"))) {
        help->trigger();
    } else {
        Report(QStringLiteral("no Help action"));
    }
    Report(QStringLiteral("done"));
    stage = Stage::Ending;
}

void StartProbe() {
    if (qEnvironmentVariableIsEmpty("DORVANE_PROBE_REPORT")) return;
    // Two timers: Qt never fires a timer again while its own tick is still running, and a
    // box that Help shows runs its event loop inside Step's tick.
    auto* steps = new QTimer(QCoreApplication::instance());
    QObject::connect(steps, &QTimer::timeout, steps, Step);
    steps->start(kPollMilliseconds);
    auto* boxes = new QTimer(QCoreApplication::instance());
    QObject::connect(boxes, &QTimer::timeout, boxes, CloseBoxes);
    boxes->start(kPollMilliseconds);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
