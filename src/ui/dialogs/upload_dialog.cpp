/*
 * Collects an IMAP account and upload options in a fixed-size dialog whose fields are restored
 * from settings at construction. Test Connection and Upload both require Complete() and then save
 * the fields with Remember, which writes no password. Test runs upload::TestConnection under a
 * CommandGuard and reports the result. Upload gathers the Choices, closes the dialog with accept
 * and then hands the choices to the onUpload_ handler. shownSecurity_ records whose default port
 * the port box shows, so a change of security can tell a default port from a typed one.
 */
#include "ui/dialogs/upload_dialog.h"

#include <cstdint>
#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/common/error_box_text.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/tool_window.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/dialogs/window_settings.h"
#include "upload/store_upload.h"

namespace dorvane::ui {

namespace {

// The library's prefix serves as both the initial PrefixEdit text and the fallback when no prefix
// is saved.
const QString kDefaultPrefix = QString::fromUtf8(upload::kDefaultPrefix.data(),
                                                 static_cast<int>(upload::kDefaultPrefix.size()));
const QString kServerKey = QStringLiteral("Upload/Server");
const QString kPortKey = QStringLiteral("Upload/Port");
const QString kSecurityKey = QStringLiteral("Upload/Security");
const QString kUserKey = QStringLiteral("Upload/User");
const QString kPrefixKey = QStringLiteral("Upload/Prefix");

// The protections in the order offered, with the names mail programs give them.
struct SecurityChoice {
    // The caption is both the combo text and the value saved under kSecurityKey; Restore matches
    // it by text, so renaming a caption loses the saved choice.
    const char* Caption;
    upload::Security Protection;
};

// Array order is combo order, and item 0 is selected until Restore finds a saved caption.
constexpr SecurityChoice kSecurities[] = {
    {"SSL/TLS", upload::Security::Tls},
    {"STARTTLS", upload::Security::StartTls},
};

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The library's texts are UTF-8: the server's name and the user's as typed.
QString ErrorText(const std::exception& error) {
    // what() is read as UTF-8, which matches the library texts described above.
    return QString::fromStdString(ErrorBoxText(error.what()));
}

}  // namespace

UploadDialog::UploadDialog(QWidget* parent, UserInteraction& interaction, ChosenHandler onUpload)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      interaction_(interaction),
      onUpload_(std::move(onUpload)) {
    setObjectName(QStringLiteral("UploadDialog"));
    setWindowTitle(QStringLiteral("Upload to IMAP Account"));
    setFont(ToolWindowFont());

    ServerEdit = new QLineEdit(this);
    ServerEdit->setObjectName(QStringLiteral("ServerEdit"));
    ServerEdit->setMinimumWidth(240);
    SecurityBox = new QComboBox(this);
    SecurityBox->setObjectName(QStringLiteral("SecurityBox"));
    // Each item's data holds the enum as an int, which Choices, SecurityChanged and Restore cast
    // back.
    for (const SecurityChoice& choice : kSecurities) {
        SecurityBox->addItem(QString::fromLatin1(choice.Caption),
                             static_cast<int>(choice.Protection));
    }
    PortBox = new QSpinBox(this);
    PortBox->setObjectName(QStringLiteral("PortBox"));
    PortBox->setRange(1, 65535);
    // The port box starts at the default for shownSecurity_, and Restore may override it.
    PortBox->setValue(upload::DefaultPort(shownSecurity_));
    UserEdit = new QLineEdit(this);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PrefixEdit = new QLineEdit(kDefaultPrefix, this);
    PrefixEdit->setObjectName(QStringLiteral("PrefixEdit"));
    DeletedBox = new QCheckBox(QStringLiteral("Include deleted messages"), this);
    DeletedBox->setObjectName(QStringLiteral("DeletedBox"));

    TestButton = new QPushButton(QStringLiteral("Test Connection"), this);
    TestButton->setObjectName(QStringLiteral("TestButton"));
    UploadButton = new QPushButton(QStringLiteral("Upload"), this);
    UploadButton->setObjectName(QStringLiteral("UploadButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter in a field must not start a run before every field is filled in.
    for (QPushButton* button : {TestButton, UploadButton, CancelButton}) {
        button->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TestButton);
    buttons->addStretch();
    buttons->addWidget(UploadButton);
    buttons->addWidget(CancelButton);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Server:"), ServerEdit);
    form->addRow(QStringLiteral("Security:"), SecurityBox);
    form->addRow(QStringLiteral("Port:"), PortBox);
    form->addRow(QStringLiteral("User name:"), UserEdit);
    form->addRow(QStringLiteral("Password:"), PasswordEdit);
    form->addRow(QStringLiteral("Folder prefix:"), PrefixEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(DeletedBox);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Restore runs before currentIndexChanged is connected, so a restored security sets
    // shownSecurity_ directly and does not move the restored port.
    Restore();
    connect(SecurityBox, &QComboBox::currentIndexChanged, this, [this] { SecurityChanged(); });
    connect(TestButton, &QPushButton::clicked, this, &UploadDialog::TestClick);
    connect(UploadButton, &QPushButton::clicked, this, &UploadDialog::UploadClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

UploadChoices UploadDialog::Choices() const {
    UploadChoices choices;
    upload::ImapAccount& account = choices.Account;
    account.Protection = static_cast<upload::Security>(SecurityBox->currentData().toInt());
    // Host and user are trimmed; the password is taken as typed, since spaces may belong to it.
    account.Host = Utf8(ServerEdit->text().trimmed());
    // The cast cannot overflow, because the spin box range is 1 to 65535.
    account.Port = static_cast<std::uint16_t>(PortBox->value());
    account.User = Utf8(UserEdit->text().trimmed());
    account.Password = Utf8(PasswordEdit->text());
    account.Prefix = upload::PrefixLevels(Utf8(PrefixEdit->text()));
    choices.IncludeDeleted = DeletedBox->isChecked();
    return choices;
}

void UploadDialog::SecurityChanged() {
    const auto chosen = static_cast<upload::Security>(SecurityBox->currentData().toInt());
    // The port follows the security only while it still shows the previous default; a typed port
    // such as 1993 is kept across the change.
    if (PortBox->value() == upload::DefaultPort(shownSecurity_))
        PortBox->setValue(upload::DefaultPort(chosen));
    shownSecurity_ = chosen;
}

// Only the server and user are required, and the first missing one gets the notice; the password
// and prefix may be empty.
bool UploadDialog::Complete() {
    if (ServerEdit->text().trimmed().isEmpty()) {
        interaction_.ShowNotice(this, QStringLiteral("Please enter the IMAP server's name."));
        return false;
    }
    if (UserEdit->text().trimmed().isEmpty()) {
        interaction_.ShowNotice(this, QStringLiteral("Please enter the user name."));
        return false;
    }
    return true;
}

void UploadDialog::TestClick() {
    if (!Complete()) return;
    // The fields are saved even when the test then fails, so a retry starts from what was typed.
    Remember();
    const upload::ImapAccount account = Choices().Account;
    QString failure;
    {
        // The guard's scope ends before any message box, so the dialog is released before the
        // result is shown.
        CommandGuard busy(this);
        try {
            upload::TestConnection(account);
        } catch (const std::exception& error) {
            failure = ErrorText(error);
        }
    }
    // An empty failure means TestConnection returned without throwing.
    if (!failure.isEmpty()) {
        interaction_.ShowErrorBox(this, ApplicationCaption(), failure);
        return;
    }
    interaction_.ShowNotice(
        this, QStringLiteral("Connected to %1 and logged in as %2.")
                  .arg(QString::fromStdString(account.Host), QString::fromStdString(account.User)));
}

void UploadDialog::UploadClick() {
    if (!Complete()) return;
    Remember();
    const UploadChoices choices = Choices();
    // Choices are copied before accept closes the dialog, and onUpload_ runs only after the dialog
    // is closed.
    accept();
    onUpload_(choices);
}

void UploadDialog::Remember() const {
    QSettings settings = WindowSettings();
    settings.setValue(kServerKey, ServerEdit->text().trimmed());
    settings.setValue(kPortKey, PortBox->value());
    // Security is stored by its caption, not its enum value.
    settings.setValue(kSecurityKey, SecurityBox->currentText());
    settings.setValue(kUserKey, UserEdit->text().trimmed());
    settings.setValue(kPrefixKey, PrefixEdit->text());
}

void UploadDialog::Restore() {
    const QSettings settings = WindowSettings();
    ServerEdit->setText(settings.value(kServerKey).toString());
    // findText returns -1 when nothing is saved or the caption is unknown, leaving the combo and
    // shownSecurity_ as constructed.
    const int security = SecurityBox->findText(settings.value(kSecurityKey).toString());
    if (security >= 0) {
        SecurityBox->setCurrentIndex(security);
        shownSecurity_ = static_cast<upload::Security>(SecurityBox->currentData().toInt());
    }
    // Without a saved port, the default for the restored security is used.
    PortBox->setValue(settings.value(kPortKey, upload::DefaultPort(shownSecurity_)).toInt());
    UserEdit->setText(settings.value(kUserKey).toString());
    PrefixEdit->setText(settings.value(kPrefixKey, kDefaultPrefix).toString());
}

}  // namespace dorvane::ui
