#pragma once

#include <string>

#include <QTextBrowser>

namespace dorvane::mime {
class MailMessage;
}

namespace dorvane::ui {

// The reader's body pane. Mail HTML is written by strangers: it may name pictures on a
// server (which would tell the sender the mail was read) or files on this machine. The only
// resources it is given are the message's own parts, named as "cid:ID"; any other address
// gives nothing (a picture: a blank pixel), and links are not followed.
class MessageBodyView : public QTextBrowser {
    Q_OBJECT
  public:
    explicit MessageBodyView(QWidget* parent);

    // The message whose parts "cid:" addresses name; null for none. It must outlive the
    // view's use of it.
    void SetMessage(const mime::MailMessage* message) { message_ = message; }

    QVariant loadResource(int type, const QUrl& name) override;

  private:
    // The decoded bytes of the part a "cid:" address names; empty for any other address.
    std::string PartBytes(const QUrl& name) const;

    const mime::MailMessage* message_ = nullptr;
};

}  // namespace dorvane::ui
