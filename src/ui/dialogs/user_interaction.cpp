#include "ui/dialogs/user_interaction.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include "ui/common/error_box_text.h"

namespace dorvane::ui {

QString MailFileFilter() {
    // The details in the last brackets are hidden from view (HideNameFilterDetails), so the
    // user reads the text before them; the character classes make the match ignore case
    // on file systems that do not.
    return QStringLiteral("DBX and DBT files(*.dbx,*.dbt) (*.[dD][bB][xX] *.[dD][bB][tT])");
}

namespace {

// One existing file, chosen through a dialog that shows filter's text and hides its
// patterns.
std::optional<QString> ChooseExistingFile(QWidget* owner, const QString& filter) {
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
#ifndef _WIN32
    // The desktop portals' dialogs show the patterns and match them case-sensitively.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace

QString ApplicationCaption() {
    return QString::fromStdString(
        ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
}

void DesktopInteraction::ShowNotice(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationCaption(), text, QMessageBox::Ok, owner);
    box.exec();
}

void DesktopInteraction::ShowErrorBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool DesktopInteraction::AskYesNo(QWidget* owner, const QString& question) {
    // No is the default, so a hasty Enter keeps what is there.
    QMessageBox box(QMessageBox::Question, ApplicationCaption(), question,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> DesktopInteraction::ChooseMailFile(QWidget* owner) {
    return ChooseExistingFile(owner, MailFileFilter());
}

std::optional<QString> DesktopInteraction::ChooseDirectory(QWidget* owner, const QString& title) {
    // Started afresh at the top of the computer every time, with nothing preselected, and
    // offering only directories of the file system. On Windows an empty start is "My
    // Computer", the list of drives; elsewhere the file system's root.
#ifdef _WIN32
    const QString top;
#else
    const QString top = QDir::rootPath();
#endif
    const QString directory =
        QFileDialog::getExistingDirectory(owner, title, top, QFileDialog::ShowDirsOnly);
    if (directory.isEmpty()) return std::nullopt;
    // Paths as the platform writes them, so a delimiter appended later matches the rest.
    return QDir::toNativeSeparators(directory);
}

std::optional<QString> DesktopInteraction::ChooseBatchSourceFile(QWidget* owner) {
    return ChooseExistingFile(owner, QStringLiteral("DBX files (*.DBX) (*.[dD][bB][xX])"));
}

bool DesktopInteraction::OpenWithShell(QWidget*, const QString& path) {
    // On Windows this is the shell's "open" verb; elsewhere the desktop's opener for the
    // file's type. Both return at once, saying whether anything could be started.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// On Windows the Win32 window (src/ui/win32) asks the shell itself; this window is the
// desktop's.
bool DesktopInteraction::ShellRequest(QWidget*, const QString&, const QString& file,
                                      const QString& parameters, ShowCommand) {
    // No shell verbs and no IEXPLORE.EXE here: the desktop's opener shows what the request
    // is about. A browser program named with an address gets the address; an address with
    // a scheme of its own ("mailto:", "https:") goes as it is; anything else is a local
    // file. Show commands have no counterpart; the opener decides.
    const QString program = file.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (program.compare(QStringLiteral("IEXPLORE.EXE"), Qt::CaseInsensitive) == 0) {
        return parameters.isEmpty() || QDesktopServices::openUrl(QUrl(parameters));
    }
    const QUrl address(file);
    // A one-letter scheme is a Windows drive ("C:"), not an address.
    if (address.scheme().size() > 1) return QDesktopServices::openUrl(address);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString DesktopInteraction::ProgramDirectory() const {
    return QCoreApplication::applicationDirPath();
}

QString DesktopInteraction::CacheDirectory() const {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

}  // namespace dorvane::ui
