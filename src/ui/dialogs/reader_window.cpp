/*
 * Shows one stored message in a window of its own. ShowReader creates or reuses the single
 * TFormReader, which is tracked through a QPointer that empties itself when the window, deleted on
 * close, is destroyed. ShowMessage keeps the stored text, and ShowAgain parses it with the host's
 * character set into a MailMessage. ShowAgain then fills the header labels, attachment strip and
 * note, and hands the message to the body view, whose content ShowBody chooses. Both save buttons
 * lead to SaveAttachments, which asks for a directory through the host's UserInteraction and
 * reports a count in Note and any failures in one error box.
 */
#include "ui/dialogs/reader_window.h"

#include <filesystem>
#include <ostream>

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "export/message_export.h"
#include "export/store_export.h"
#include "mime/attachment_files.h"
#include "mime/mail_message.h"
#include "platform/platform_error.h"
#include "ui/common/error_box_text.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/message_body_view.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/tool_window.h"
#include "ui/dialogs/user_interaction.h"

namespace dorvane::ui {

namespace {

// The starting size only; the body row takes the stretch when the window is resized.
constexpr int kWidth = 640;
constexpr int kHeight = 520;

// Nulls itself when the reader, deleted on close, is destroyed, so the next ShowReader builds a
// fresh window.
QPointer<TFormReader>& Instance() {
    static QPointer<TFormReader> instance;
    return instance;
}

// Passes the length explicitly, so bytes after an embedded NUL are kept; Qt replaces invalid UTF-8
// sequences rather than failing.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A header value: plain text whatever it holds, since a name such as "<b>Bob</b>" is a
// name and not markup; selectable, so an address can be copied.
QLabel* MakeValue(QWidget* parent, QGridLayout* grid, int row, const QString& caption,
                  QLabel** captionLabel = nullptr) {
    // The caption is bold in column 0 and top-aligned, so it stays level with the first line of a
    // value that wraps.
    auto* name = new QLabel(caption, parent);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setWordWrap(true);
    grid->addWidget(name, row, 0, Qt::AlignTop);
    grid->addWidget(value, row, 1);
    // Only the Cc row asks for its caption, so that ShowAgain can hide the whole row.
    if (captionLabel != nullptr) *captionLabel = name;
    return value;
}

// For example, 1 gives "1 attachment saved to D", while 0 or 3 give "0 attachments" or "3
// attachments".
QString SavedOutcome(std::size_t saved, const std::string& directory) {
    return QStringLiteral("%1 attachment%2 saved to %3")
        .arg(saved)
        .arg(saved == 1 ? QString() : QStringLiteral("s"))
        .arg(PathQString(directory));
}

}  // namespace

// The Qt::Window flag with the host window as parent makes a separate top-level window that is
// still destroyed along with the host window.
TFormReader::TFormReader(DialogHost& host) : QWidget(host.HostWindow(), Qt::Window), host_(host) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kHeight);

    auto* headers = new QGridLayout;
    // Column 1 takes all spare width, so long addresses wrap only at the window's edge.
    headers->setColumnStretch(1, 1);
    FromValue = MakeValue(this, headers, 0, QStringLiteral("From:"));
    ToValue = MakeValue(this, headers, 1, QStringLiteral("To:"));
    // CcCaption is kept so the caption can be hidden together with the value when a message has no
    // Cc.
    CcValue = MakeValue(this, headers, 2, QStringLiteral("Cc:"), &CcCaption);
    DateValue = MakeValue(this, headers, 3, QStringLiteral("Date:"));
    SubjectValue = MakeValue(this, headers, 4, QStringLiteral("Subject:"));

    Body = new MessageBodyView(this);

    AttachmentStrip = new QWidget(this);
    auto* strip = new QHBoxLayout(AttachmentStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    AttachmentList = new QListWidget(AttachmentStrip);
    AttachmentList->setFlow(QListView::LeftToRight);
    AttachmentList->setWrapping(false);
    // The height fits two text lines plus 8 pixels for the frame, keeping the strip short.
    AttachmentList->setFixedHeight(AttachmentList->fontMetrics().height() * 2 + 8);
    SaveButton = new QPushButton(QStringLiteral("Save"), AttachmentStrip);
    SaveAllButton = new QPushButton(QStringLiteral("Save All"), AttachmentStrip);
    strip->addWidget(new QLabel(QStringLiteral("Attachments:"), AttachmentStrip));
    strip->addWidget(AttachmentList, 1);
    strip->addWidget(SaveButton);
    strip->addWidget(SaveAllButton);

    Note = new QLabel(this);
    Note->setTextFormat(Qt::PlainText);
    Note->setWordWrap(true);
    SourceButton = new QPushButton(QStringLiteral("Show Source"), this);
    // Checkable, so each press flips the state that ShowBody reads through isChecked.
    SourceButton->setCheckable(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Note, 1);
    bottom->addWidget(SourceButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headers);
    layout->addWidget(Body, 1);
    layout->addWidget(AttachmentStrip);
    layout->addLayout(bottom);

    connect(SaveButton, &QPushButton::clicked, this, &TFormReader::SaveSelectedAttachment);
    connect(SaveAllButton, &QPushButton::clicked, this, &TFormReader::SaveAllAttachments);
    connect(SourceButton, &QPushButton::toggled, this, [this] { ShowBody(); });
}

TFormReader::~TFormReader() {
    // The view must not ask a message that is gone for its parts.
    Body->SetMessage(nullptr);
}

void TFormReader::ShowMessage(std::string storedText) {
    stored_ = std::move(storedText);
    ShowAgain();
}

void TFormReader::ShowAgain() {
    // The view is detached first because assigning message_ destroys the old message the view
    // still points at.
    Body->SetMessage(nullptr);
    // The message is re-parsed from stored_ with the host's current character set, which is how a
    // charset change takes effect.
    message_ = std::make_unique<mime::MailMessage>(stored_, host_.TextCharset());
    const mime::MessageHeaders& fields = message_->Headers();
    FromValue->setText(Utf8(fields.From));
    ToValue->setText(Utf8(fields.To));
    CcValue->setText(Utf8(fields.Cc));
    // With an empty Cc, both label and value are hidden, so no blank row shows.
    CcCaption->setVisible(!fields.Cc.empty());
    CcValue->setVisible(!fields.Cc.empty());
    DateValue->setText(Utf8(fields.Date));
    SubjectValue->setText(Utf8(fields.Subject));
    setWindowTitle(fields.Subject.empty() ? QStringLiteral("Message") : Utf8(fields.Subject));

    AttachmentList->clear();
    const auto& attachments = message_->Attachments();
    // List row i, names[i] and attachment i share one index; SaveAttachments recomputes the names
    // the same way, so a row still maps to its file name.
    const std::vector<std::string> names = mime::SafeFileNames(attachments);
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        AttachmentList->addItem(QStringLiteral("%1 (%2 bytes)")
                                    .arg(Utf8(names[i]))
                                    .arg(static_cast<qulonglong>(attachments[i].Size)));
    }
    // The first row is preselected so Save works without a click; with no attachments the whole
    // strip is hidden.
    if (!attachments.empty()) AttachmentList->setCurrentRow(0);
    AttachmentStrip->setVisible(!attachments.empty());

    QStringList warnings;
    for (const std::string& warning : message_->Warnings()) warnings << Utf8(warning);
    // Joined with "; ". An empty list clears the note, including the previous save outcome.
    Note->setText(warnings.join(QStringLiteral("; ")));
    Body->SetMessage(message_.get());
    ShowBody();
}

// The HTML rendering where the message has one, as mail readers show it; else the text.
// The source is the stored text as it is, its 8-bit bytes in the chosen character set.
void TFormReader::ShowBody() {
    if (message_ == nullptr) return;
    if (SourceButton->isChecked()) {
        // Source mode shows stored_ as stored, converted from the chosen charset and passed
        // through platform::ValidUtf8 before decoding.
        Body->setPlainText(Utf8(platform::ValidUtf8(host_.TextCharset().ToUtf8(stored_))));
    } else if (!message_->Html().empty()) {
        Body->setHtml(Utf8(message_->Html()));
    } else {
        Body->setPlainText(Utf8(message_->Text()));
    }
}

void TFormReader::SaveSelectedAttachment() {
    const int row = AttachmentList->currentRow();
    // currentRow is -1 when the list is empty or nothing is selected, so nothing happens.
    if (row < 0) return;
    SaveAttachments({static_cast<std::size_t>(row)});
}

void TFormReader::SaveAllAttachments() {
    // Builds the indexes 0 to n-1, so 3 attachments give {0, 1, 2}; with none, no directory is
    // asked for.
    std::vector<std::size_t> all(message_ != nullptr ? message_->Attachments().size() : 0);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    if (!all.empty()) SaveAttachments(all);
}

// Each attachment under its safe name, which never leaves the chosen directory; a file
// already there is replaced only when the user says so, and never the mail file read.
void TFormReader::SaveAttachments(const std::vector<std::size_t>& indexes) {
    UserInteraction& user = host_.Interaction();
    const std::optional<QString> chosen =
        user.ChooseDirectory(this, QStringLiteral("Save Attachments To"));
    // If the user cancels the directory choice, nothing is written and Note keeps its text.
    if (!chosen) return;
    const std::string directory = PathText(*chosen);
    const std::vector<std::string> names = mime::SafeFileNames(message_->Attachments());
    std::size_t saved = 0;
    QStringList failures;
    for (const std::size_t index : indexes) {
        const std::string path = (std::filesystem::path(directory) / names[index]).string();
        // The file being browsed is never overwritten; it is listed as a failure instead.
        if (IsSameFile(host_.ShownMailFile(), path)) {
            failures << PathQString(path + ": it is the mail file being read");
            continue;
        }
        std::error_code error;
        // With the error_code overload, a failed existence check yields false, so no question is
        // asked and the write is attempted.
        if (std::filesystem::exists(path, error) &&
            !user.AskYesNo(this,
                           PathQString(path) + QStringLiteral(" already exists. Replace it?"))) {
            // A declined replacement is neither counted as saved nor reported as a failure.
            continue;
        }
        const std::string bytes = message_->AttachmentBytes(index);
        const bool written = WriteFileWhole(path, [&bytes](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        });
        if (written) {
            ++saved;
        } else {
            failures << PathQString(
                ErrorBoxText(platform::FormatErrorText("Cannot create file %s", path)));
        }
    }
    // Note always gets the outcome, so declining every file shows "0 attachments saved to D".
    Note->setText(SavedOutcome(saved, directory));
    if (!failures.isEmpty()) {
        // All failures appear in one box after the loop, one per line, instead of interrupting the
        // remaining saves.
        user.ShowErrorBox(this, ApplicationCaption(), failures.join(QLatin1Char('\n')));
    }
}

void ShowReader(DialogHost& host, std::string storedText) {
    QPointer<TFormReader>& instance = Instance();
    if (instance.isNull()) {
        instance = new TFormReader(host);
        // The window is centred only when newly created; an open reader stays where the user moved
        // it.
        PlaceCentredOver(instance, host.HostWindow());
    }
    instance->ShowMessage(std::move(storedText));
    instance->show();
    instance->raise();
    instance->activateWindow();
}

// data() is nullptr once the reader is closed, because the QPointer has emptied itself.
TFormReader* FormReader() {
    return Instance().data();
}

}  // namespace dorvane::ui
