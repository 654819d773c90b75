#pragma once

// Export Store: the choices of a whole-store export (the format, the destination, deleted
// messages, attachments beside the .eml files and a manifest) and the run they set up. The
// window hands the dialog the seam it asks for a directory through, and what to do once
// the user has chosen.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "export/export_format.h"
#include "manifest/export_run.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dorvane::ui {

class UserInteraction;

struct StoreExportChoices {
    ExportFormat Format = ExportFormat::Eml;
    std::string Destination;
    bool IncludeDeleted = false;
    bool AttachmentsBeside = false;  // only ever true for .eml folders
    bool WriteManifest = false;
};

// Where the manifest of a run into destination goes: beside the folders, as manifest.jsonl.
std::string StoreManifestPath(const std::string& destination);

// The run the choices ask for over catalogue, set up as the command line's export-store
// sets up its own: names stable from run to run, a folder file that is not a DBX file
// counted as a failure, 8-bit header fields as the format does by default (unlabelled
// text read in charsetName), and the manifest in the destination when asked for. Throws
// RefusedOutput when the manifest would be the catalogue.
ExportRun StartStoreExport(const StoreExportChoices& choices, const std::string& catalogue,
                           const std::string& charsetName = platform::kDefaultCharset);
// The same for a run over several stores and files at once (Rescue All), none of which
// the manifest may be.
ExportRun StartStoreExport(const StoreExportChoices& choices,
                           const std::vector<std::string>& inputs,
                           const std::string& charsetName = platform::kDefaultCharset);

class ExportStoreDialog : public QDialog {
    Q_OBJECT
  public:
    using ChosenHandler = std::function<void(const StoreExportChoices&)>;

    // onExport runs once the dialog has closed on Export, with the choices.
    ExportStoreDialog(QWidget* parent, UserInteraction& interaction, ChosenHandler onExport);

    StoreExportChoices Choices() const;

    QComboBox* FormatBox;
    QLineEdit* DestinationEdit;
    QToolButton* BrowseButton;
    QCheckBox* DeletedBox;
    QCheckBox* AttachmentsBox;
    QCheckBox* ManifestBox;
    QLabel* FormatNote;
    QPushButton* ExportButton;
    QPushButton* CancelButton;

    void BrowseClick();
    void ExportClick();

  private:
    // Attachments are written beside .eml files only; Thunderbird's folders need a word on
    // where they go.
    void FormatChanged();

    UserInteraction& interaction_;
    ChosenHandler onExport_;
};

}  // namespace dorvane::ui
