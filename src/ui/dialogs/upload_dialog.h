#pragma once

// Upload to IMAP Account: the account a store goes into (server, port, protection, user,
// password, the mailbox it goes under) and whether deleted messages go too. Test Connection
// logs in and out at once; Upload hands the choices to the window, which runs the upload.
// The password lives in the dialog's field only: it is never remembered with the rest.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "upload/imap_account.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace dorvane::ui {

class UserInteraction;

struct UploadChoices {
    upload::ImapAccount Account;
    bool IncludeDeleted = false;
};

class UploadDialog : public QDialog {
    Q_OBJECT
  public:
    using ChosenHandler = std::function<void(const UploadChoices&)>;

    // onUpload runs once the dialog has closed on Upload, with the choices.
    UploadDialog(QWidget* parent, UserInteraction& interaction, ChosenHandler onUpload);

    UploadChoices Choices() const;

    QLineEdit* ServerEdit;
    QSpinBox* PortBox;
    QComboBox* SecurityBox;
    QLineEdit* UserEdit;
    QLineEdit* PasswordEdit;
    QLineEdit* PrefixEdit;
    QCheckBox* DeletedBox;
    QPushButton* TestButton;
    QPushButton* UploadButton;
    QPushButton* CancelButton;

    void TestClick();
    void UploadClick();

  private:
    // The port follows the protection while it is the other protection's usual port; a
    // port the user typed stays.
    void SecurityChanged();
    // False, after saying what is missing, when the server or the user name is not filled in.
    bool Complete();
    // Everything but the password, for the next time the dialog opens.
    void Remember() const;
    void Restore();

    UserInteraction& interaction_;
    ChosenHandler onUpload_;
    upload::Security shownSecurity_ = upload::Security::Tls;
};

}  // namespace dorvane::ui
