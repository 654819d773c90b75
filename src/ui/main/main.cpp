// dorvane: the mail browser window. It takes one optional argument, a mail file to open
// as Open Archive opens it, and keeps one setting, the character set of the mail texts;
// without a file every start begins from the registry and the store.

#include <clocale>
#include <iostream>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(DORVANE_VERSION));
    // Dates in the list follow the user's LC_TIME, as the command line's do.
    std::setlocale(LC_TIME, "");

    // The desktop entry starts "dorvane %f" for a .dbx file opened in a file manager.
    QCommandLineParser arguments;
    arguments.setApplicationDescription(
        QStringLiteral("The mail browser window for Outlook Express 5 mail stores."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A DBX file to open: a folders.dbx as its store's folder tree, any other "
                       "file as a single folder. Without it, the store the registry records."),
        QStringLiteral("[FILE]"));
    arguments.process(application);
    const QStringList files = arguments.positionalArguments();
    if (files.size() > 1) {
        std::cerr << "dorvane: one FILE at most, not " << files.size() << "\n"
                  << arguments.helpText().toStdString();
        return 1;
    }

    int status = 0;
    {
        using dorvane::ui::TForm1;
        dorvane::ui::DesktopInteraction interaction;
        TForm1 window(
            interaction, {},
            files.isEmpty() ? TForm1::StartWith::RecordedStore : TForm1::StartWith::Nothing);
        window.show();
        // Shown first, so that a file that cannot be opened is named in the error box over
        // the window, as Open Archive names it.
        if (!files.isEmpty()) {
            window.OpenMailPath(dorvane::ui::PathText(QFileInfo(files.front()).absoluteFilePath()));
        }
        status = QApplication::exec();
    }
    dorvane::ui::ReleaseFrmProgress();
    return status;
}
