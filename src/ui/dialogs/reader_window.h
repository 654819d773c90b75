#pragma once

// The message reader: one message in a window of its own, its header fields decoded, its
// body as text or rendered HTML, its attachments to save, and its stored text on request.
// The main window hands it the message's stored text; it sees nothing else of that window.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace dorvane::mime {
class MailMessage;
}

namespace dorvane::ui {

class DialogHost;
class MessageBodyView;

class TFormReader : public QWidget {
    Q_OBJECT
  public:
    // A window of its own, child of the host's window so that it goes with it.
    explicit TFormReader(DialogHost& host);
    ~TFormReader() override;

    // Shows a message from its stored text (as the list reads it: listed or salvaged),
    // its 8-bit texts read in the host's character set.
    void ShowMessage(std::string storedText);
    // Reads the shown message again, after the character set changed.
    void ShowAgain();

    // Save: the selected attachment; Save All: every one. Each asks for a directory, and
    // asks before replacing a file there.
    void SaveSelectedAttachment();
    void SaveAllAttachments();

    QLabel* FromValue;
    QLabel* ToValue;
    QLabel* CcCaption;
    QLabel* CcValue;
    QLabel* DateValue;
    QLabel* SubjectValue;
    MessageBodyView* Body;
    QWidget* AttachmentStrip;
    QListWidget* AttachmentList;
    QPushButton* SaveButton;
    QPushButton* SaveAllButton;
    QPushButton* SourceButton;
    // What reading the MIME worked around, and the outcome of the last save.
    QLabel* Note;

  private:
    void ShowBody();
    void SaveAttachments(const std::vector<std::size_t>& indexes);

    DialogHost& host_;
    std::string stored_;
    std::unique_ptr<mime::MailMessage> message_;
};

// Read Message: opens the reader on storedText, or shows it in the open one and brings
// that to the front.
void ShowReader(DialogHost& host, std::string storedText);

// The open reader, or nullptr when none is open.
TFormReader* FormReader();

}  // namespace dorvane::ui
