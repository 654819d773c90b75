/*
 * Holds the Export Store dialog and the functions that turn its choices into an export run. The
 * dialog collects a format, a destination and three options. Export checks that the destination is
 * not empty, closes the dialog and hands the choices to the caller's handler. StartStoreExport
 * builds an ExportRun from such choices: settings first, then a charset owned by the run, the
 * manifest path and the input files, and finally the header and attachment settings applied to the
 * run's own settings.
 */
#include "ui/dialogs/export_store_dialog.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "mime/attachments_beside.h"
#include "mime/header_encoding.h"
#include "platform/text_charset.h"
#include "store/store_paths.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/tool_window.h"
#include "ui/dialogs/user_interaction.h"

namespace dorvane::ui {

namespace {

// The shared texts are 8-bit Latin-1 string_views without a terminating null, so the size is
// passed explicitly.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The formats in the order offered, with the names a user knows them by.
struct FormatChoice {
    const char* Caption;
    ExportFormat Format;
};

// The order of this array is the combo box's order, and its first entry is the initial choice.
// Each entry's format is stored as int item data, which Choices and FormatChanged cast back.
constexpr FormatChoice kFormats[] = {
    {"EML folders", ExportFormat::Eml},
    {"mbox folders", ExportFormat::Mbox},
    {"Thunderbird folders", ExportFormat::Thunderbird},
    {"Maildir", ExportFormat::Maildir},
};

}  // namespace

std::string StoreManifestPath(const std::string& destination) {
    // The manifest lies directly in the destination: the destination, a delimiter from
    // WithTrailingDelimiter, then manifest.jsonl.
    return WithTrailingDelimiter(destination) + "manifest.jsonl";
}

ExportRun StartStoreExport(const StoreExportChoices& choices, const std::string& catalogue,
                           const std::string& charsetName) {
    // A single catalogue becomes a one-element input list, so both overloads build the run the
    // same way.
    return StartStoreExport(choices, std::vector<std::string>{catalogue}, charsetName);
}

ExportRun StartStoreExport(const StoreExportChoices& choices,
                           const std::vector<std::string>& inputs, const std::string& charsetName) {
    ExportSettings settings;
    settings.Format = choices.Format;
    settings.IncludeDeleted = choices.IncludeDeleted;
    ForStoreRuns(settings);
    // With WriteManifest off, the manifest path is the empty string, which stands for no manifest.
    ExportRun run(settings, std::make_unique<platform::Charset>(charsetName),
                  choices.WriteManifest ? StoreManifestPath(choices.Destination) : std::string(),
                  inputs);
    // Applied after the run exists, so it changes the run's copy of the settings and uses the
    // charset name the run itself holds.
    mime::ApplyHeaderChoice(run.Settings(), mime::HeaderChoice::FormatDefault,
                            run.Charset().Name());
    // The format is checked again here, so choices built without the dialog also get attachments
    // beside only for EML.
    if (choices.AttachmentsBeside && choices.Format == ExportFormat::Eml) {
        mime::WriteAttachmentsBeside(run.Settings(), run.Charset().Name());
    }
    return run;
}

ExportStoreDialog::ExportStoreDialog(QWidget* parent, UserInteraction& interaction,
                                     ChosenHandler onExport)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      interaction_(interaction),
      onExport_(std::move(onExport)) {
    setObjectName(QStringLiteral("ExportStoreDialog"));
    setWindowTitle(QStringLiteral("Export Store"));
    setFont(ToolWindowFont());

    FormatBox = new QComboBox(this);
    FormatBox->setObjectName(QStringLiteral("FormatBox"));
    for (const FormatChoice& choice : kFormats) {
        FormatBox->addItem(QString::fromLatin1(choice.Caption), static_cast<int>(choice.Format));
    }
    FormatNote = new QLabel(Latin1(kThunderbirdFoldersNote), this);
    FormatNote->setObjectName(QStringLiteral("FormatNote"));
    FormatNote->setWordWrap(true);

    DestinationEdit = new QLineEdit(this);
    DestinationEdit->setObjectName(QStringLiteral("DestinationEdit"));
    DestinationEdit->setMinimumWidth(280);
    BrowseButton = new QToolButton(this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto* destination = new QHBoxLayout;
    destination->addWidget(DestinationEdit);
    destination->addWidget(BrowseButton);

    DeletedBox = new QCheckBox(QStringLiteral("Include deleted messages"), this);
    DeletedBox->setObjectName(QStringLiteral("DeletedBox"));
    AttachmentsBox = new QCheckBox(QStringLiteral("Attachments beside each message"), this);
    AttachmentsBox->setObjectName(QStringLiteral("AttachmentsBox"));
    ManifestBox = new QCheckBox(QStringLiteral("Write a manifest"), this);
    ManifestBox->setObjectName(QStringLiteral("ManifestBox"));

    ExportButton = new QPushButton(QStringLiteral("Export"), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter in the destination must not start a run behind the check's back.
    ExportButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExportButton);
    buttons->addWidget(CancelButton);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), FormatBox);
    form->addRow(QString(), FormatNote);
    form->addRow(QStringLiteral("Destination:"), destination);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(DeletedBox);
    layout->addWidget(AttachmentsBox);
    layout->addWidget(ManifestBox);
    layout->addLayout(buttons);
    // The dialog takes exactly its layout's size and resizes itself when FormatNote is shown or
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FormatBox, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    connect(BrowseButton, &QToolButton::clicked, this, &ExportStoreDialog::BrowseClick);
    connect(ExportButton, &QPushButton::clicked, this, &ExportStoreDialog::ExportClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial state for the first format, EML: attachments enabled, Thunderbird note
    // hidden.
    FormatChanged();
}

StoreExportChoices ExportStoreDialog::Choices() const {
    StoreExportChoices choices;
    choices.Format = static_cast<ExportFormat>(FormatBox->currentData().toInt());
    choices.Destination = PathText(DestinationEdit->text());
    choices.IncludeDeleted = DeletedBox->isChecked();
    // A box ticked and then disabled by a change of format counts as unticked. Its tick stays in
    // place for a return to EML.
    choices.AttachmentsBeside = AttachmentsBox->isEnabled() && AttachmentsBox->isChecked();
    choices.WriteManifest = ManifestBox->isChecked();
    return choices;
}

void ExportStoreDialog::FormatChanged() {
    const auto format = static_cast<ExportFormat>(FormatBox->currentData().toInt());
    AttachmentsBox->setEnabled(format == ExportFormat::Eml);
    FormatNote->setVisible(format == ExportFormat::Thunderbird);
}

// The chooser may answer with '/' on every platform; the edit shows the platform's own.
void ExportStoreDialog::BrowseClick() {
    const auto chosen = interaction_.ChooseDirectory(this, Latin1(kChooseDirectoryTitle));
    if (!chosen) return;
    DestinationEdit->setText(QDir::toNativeSeparators(*chosen));
}

void ExportStoreDialog::ExportClick() {
    const StoreExportChoices choices = Choices();
    // Only emptiness is checked. An empty destination shows the notice and leaves the dialog open
    // with all choices kept.
    if (choices.Destination.empty()) {
        interaction_.ShowNotice(this, Latin1(kNoDirectoryNotice));
        return;
    }
    // The dialog is closed before the handler runs, so a long export is not started while the
    // modal dialog is still shown.
    accept();
    onExport_(choices);
}

}  // namespace dorvane::ui
