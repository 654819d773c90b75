// File > Upload to IMAP Account as the user lives through it: when the item is offered, the
// account the dialog's fields make, what is remembered of it (never the password), and a
// server that is not there, both for Test Connection and for Upload, every box answered by
// the scripted stand-in.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "scripted_interaction.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/upload_dialog.h"
#include "ui/dialogs/window_settings.h"
#include "ui/main/main_window.h"
#include "window_fixtures.h"

using namespace dorvane;
using namespace dorvane::ui;

Q_DECLARE_METATYPE(dorvane::upload::Security)

namespace {

const QString kUpload = QStringLiteral("Upload to IMAP Account\u2026");

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A port on this machine where nothing listens: bound by the system's choice, then let go;
// 0 when the system would not say which.
std::uint16_t ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

struct Session : dorvane::ui::test::WindowSession {
    QMenu* FileMenu() const { return Window->menuBar()->actions().front()->menu(); }
    // Whether the File menu offers the item as it opens.
    bool Offered() const {
        emit FileMenu()->aboutToShow();
        return Window->ActionByCaption(kUpload)->isEnabled();
    }
    // The dialog, opened through the menu item.
    UploadDialog* Open() {
        Window->ActionByCaption(kUpload)->trigger();
        return Window->findChild<UploadDialog*>();
    }
    bool Idle() const {
        return Window->isEnabled() && QApplication::overrideCursor() == nullptr &&
               !FrmProgress().isVisible();
    }
};

void Choose(QComboBox* box, const QString& caption) {
    box->setCurrentIndex(box->findText(caption));
}

}  // namespace

class UploadDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanupTestCase() { ReleaseFrmProgress(); }

    // The item stands after Find Mail Stores and is offered only while a store's catalogue
    // is loaded: a single mail file is no store to upload.
    void menuItemFollowsTheStore() {
        Session s;
        const QList<QAction*> items = s.FileMenu()->actions();
        QCOMPARE(
            items.indexOf(s.Window->ActionByCaption(kUpload)),
            items.indexOf(s.Window->ActionByCaption(QStringLiteral("Find Mail Stores\u2026"))) + 1);
        QVERIFY(s.Offered());

        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("Single.dbt")));
        s.Window->OpenMailFile();
        QVERIFY(!s.Offered());
        QVERIFY(s.Open() == nullptr);

        s.Interaction.NextMailFiles.push_back(Q(s.Store.OtherPath("folders.dbx")));
        s.Window->OpenMailFile();
        QVERIFY(s.Offered());
        const UploadDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr && dialog->isVisible());
    }

    void fieldsMakeTheAccount_data() {
        QTest::addColumn<int>("typedPort");           // 0: the port left as shown
        QTest::addColumn<QStringList>("securities");  // chosen in turn, after the port
        QTest::addColumn<QString>("prefix");          // null: the one shown at first
        QTest::addColumn<upload::Security>("protection");
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("levels");
        const QStringList outlook{"Outlook Express"};
        QTest::newRow("as shown at first")
            << 0 << QStringList() << QString() << upload::Security::Tls << 993 << outlook;
        QTest::newRow("STARTTLS") << 0 << QStringList{"STARTTLS"} << QString()
                                  << upload::Security::StartTls << 143 << outlook;
        QTest::newRow("STARTTLS and back") << 0 << QStringList{"STARTTLS", "SSL/TLS"} << QString()
                                           << upload::Security::Tls << 993 << outlook;
        QTest::newRow("a typed port stays")
            << 1993 << QStringList{"STARTTLS", "SSL/TLS", "STARTTLS"} << QString()
            << upload::Security::StartTls << 1993 << outlook;
        QTest::newRow("nested prefix")
            << 0 << QStringList() << "Archive/Old mail" << upload::Security::Tls << 993
            << QStringList{"Archive", "Old mail"};
        QTest::newRow("stray slashes")
            << 0 << QStringList() << "/Archive//2003/" << upload::Security::Tls << 993
            << QStringList{"Archive", "2003"};
        QTest::newRow("top of the account")
            << 0 << QStringList() << "" << upload::Security::Tls << 993 << QStringList();
    }

    void fieldsMakeTheAccount() {
        QFETCH(int, typedPort);
        QFETCH(QStringList, securities);
        QFETCH(QString, prefix);
        QFETCH(upload::Security, protection);
        QFETCH(int, port);
        QFETCH(QStringList, levels);
        Session s;
        UploadDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->PasswordEdit->echoMode(), QLineEdit::Password);
        dialog->ServerEdit->setText(QStringLiteral(" mail.example.org "));
        dialog->UserEdit->setText(QStringLiteral("ann\u00e9e"));
        dialog->PasswordEdit->setText(QStringLiteral(" p\u00e4ss "));
        dialog->DeletedBox->setChecked(true);
        if (typedPort != 0) dialog->PortBox->setValue(typedPort);
        for (const QString& security : securities) Choose(dialog->SecurityBox, security);
        if (!prefix.isNull()) dialog->PrefixEdit->setText(prefix);

        const UploadChoices choices = dialog->Choices();
        const upload::ImapAccount& account = choices.Account;
        QCOMPARE(account.Protection, protection);
        QCOMPARE(int{account.Port}, port);
        QCOMPARE(dialog->PortBox->value(), port);
        QStringList made;
        for (const std::string& level : account.Prefix) made << Q(level);
        QCOMPARE(made, levels);
        // Names trimmed as typed by hand, the password exactly as typed; all UTF-8.
        QCOMPARE(Q(account.Host), QStringLiteral("mail.example.org"));
        QCOMPARE(Q(account.User), QStringLiteral("ann\u00e9e"));
        QCOMPARE(Q(account.Password), QStringLiteral(" p\u00e4ss "));
        QVERIFY(choices.IncludeDeleted);
    }

    // Nothing listens at the address: Test Connection says so in one line naming the host and
    // leaves the dialog open; Upload closes it, says the same and gives the window back. The
    // account is remembered for the next dialog, the password nowhere.
    void serverNotThere_data() {
        QTest::addColumn<QString>("security");
        QTest::newRow("SSL/TLS") << "SSL/TLS";
        QTest::newRow("STARTTLS") << "STARTTLS";
    }

    void serverNotThere() {
        QFETCH(QString, security);
        const QString password = QStringLiteral("never-on-disk-7f3a");
        const std::uint16_t port = ClosedPort();
        QVERIFY(port != 0);
        Session s;
        UploadDialog* dialog = s.Open();
        QVERIFY(dialog != nullptr);
        dialog->ServerEdit->setText(QStringLiteral("127.0.0.1"));
        Choose(dialog->SecurityBox, security);
        dialog->PortBox->setValue(port);
        dialog->UserEdit->setText(QStringLiteral("ann"));
        dialog->PasswordEdit->setText(password);
        dialog->PrefixEdit->setText(QStringLiteral("Archive/OE"));

        const QString refused = QStringLiteral("cannot connect to 127.0.0.1 port %1").arg(port);
        dialog->TestButton->click();
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{1});
        // A copy: the boxes that follow may move the list.
        const test::ShownBox tested = s.Interaction.Boxes[0];
        QCOMPARE(tested.Type, test::ShownBox::Error);
        QCOMPARE(tested.Caption, ApplicationCaption());
        QVERIFY2(tested.Text.startsWith(refused), qPrintable(tested.Text));
        QVERIFY(!tested.Text.contains(QLatin1Char('\n')));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isEnabled());

        dialog->UploadButton->click();
        QVERIFY(!dialog->isVisible());
        QVERIFY(s.Idle());
        QCOMPARE(s.Interaction.Boxes.size(), std::size_t{2});
        QCOMPARE(s.Interaction.Boxes[1].Type, test::ShownBox::Error);
        QCOMPARE(s.Interaction.Boxes[1].Text, tested.Text);

        QSettings settings = WindowSettings();
        settings.sync();
        const std::string stored = test::ReadFileBytes(settings.fileName().toStdString());
        QVERIFY(stored.find("127.0.0.1") != std::string::npos);
        QVERIFY(stored.find(password.toStdString()) == std::string::npos);
        for (const QString& key : settings.allKeys()) {
            QVERIFY(!settings.value(key).toString().contains(password));
        }

        delete dialog;
        dialog = s.Open();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->ServerEdit->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog->SecurityBox->currentText(), security);
        QCOMPARE(dialog->PortBox->value(), int{port});
        QCOMPARE(dialog->UserEdit->text(), QStringLiteral("ann"));
        QCOMPARE(dialog->PrefixEdit->text(), QStringLiteral("Archive/OE"));
        QVERIFY(dialog->PasswordEdit->text().isEmpty());
    }

    // The store into a real server, the Dovecot that upload_window_test.sh starts (its
    // certificate trusted through SSL_CERT_FILE), and again: the second run finds every
    // message there and sends none.
    void uploadsToARealServer() {
        const QByteArray port = qgetenv("DORVANE_TEST_IMAP_PORT");
        if (port.isEmpty()) QSKIP("no IMAP server given (DORVANE_TEST_IMAP_PORT)");
        Session s;
        // The fixture store names a folder file that is not there: one failure, every time.
        const QRegularExpression first(QStringLiteral(
            "^The store was uploaded to 127\\.0\\.0\\.1\\.\\n\\d+ folders, ([1-9]\\d*) "
            "messages uploaded, 0 already there, 1 failures\\.\\nFirst failure: "
            ".*Missing\\.dbx: No such file or directory$"));
        QString uploaded;
        for (int run = 0; run < 2; ++run) {
            UploadDialog* dialog = s.Open();
            QVERIFY(dialog != nullptr);
            dialog->ServerEdit->setText(QStringLiteral("127.0.0.1"));
            Choose(dialog->SecurityBox, QStringLiteral("STARTTLS"));
            dialog->PortBox->setValue(port.toInt());
            dialog->UserEdit->setText(QStringLiteral("test"));
            dialog->PasswordEdit->setText(QStringLiteral("secret"));
            dialog->PrefixEdit->setText(QStringLiteral("From the window"));
            dialog->UploadButton->click();
            QVERIFY(s.Idle());
            QVERIFY(!s.Interaction.Boxes.empty());
            const QString said = s.Interaction.Boxes.back().Text;
            if (run == 0) {
                const QRegularExpressionMatch match = first.match(said);
                QVERIFY2(match.hasMatch(), qPrintable(said));
                uploaded = match.captured(1);
            } else {
                QVERIFY2(said.contains(QStringLiteral(" 0 messages uploaded, %1 already there, "
                                                      "1 failures.")
                                           .arg(uploaded)),
                         qPrintable(said));
            }
            delete dialog;
        }
    }
};

QTEST_MAIN(UploadDialogTest)
#include "upload_dialog_test.moc"
