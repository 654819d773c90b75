#pragma once

// The window benchmarks' stand-in for the user: it answers every file chooser with one
// file and every directory chooser with one directory, lets boxes by (printing error
// boxes) and says No to every question.

#include <cstdio>
#include <optional>

#include <QString>

#include "ui/dialogs/user_interaction.h"

namespace dorvane::ui::bench {

class BenchInteraction final : public UserInteraction {
  public:
    BenchInteraction(QString file, QString directory)
        : file_(std::move(file)), directory_(std::move(directory)) {}
    void ShowNotice(QWidget*, const QString&) override {}
    void ShowErrorBox(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    std::optional<QString> ChooseMailFile(QWidget*) override { return file_; }
    std::optional<QString> ChooseDirectory(QWidget*, const QString&) override { return directory_; }
    std::optional<QString> ChooseBatchSourceFile(QWidget*) override { return std::nullopt; }
    bool OpenWithShell(QWidget*, const QString&) override { return true; }
    bool ShellRequest(QWidget*, const QString&, const QString&, const QString&,
                      ShowCommand) override {
        return true;
    }
    QString ProgramDirectory() const override { return directory_; }
    QString CacheDirectory() const override { return directory_; }

  private:
    QString file_;
    QString directory_;
};

}  // namespace dorvane::ui::bench
