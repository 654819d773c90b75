#pragma once

// The Help menu's three commands: the help file, the product's web page and the about box.
// The first two, and the about box's links, hand a file or an address to the shell and
// never look at what it made of them.

#include <QDialog>
#include <QLabel>

class QFrame;
class QPushButton;

namespace dorvane::ui {

class DialogHost;
class UserInteraction;


// "Version " and the product's version number (the build's project version).
QString VersionText();
// The legal notice line of the about box.
QString LegalNoticeText();

// A label that reads as a link: blue, underlined, the hand cursor, and a click.
class TLinkLabel : public QLabel {
    Q_OBJECT
  public:
    TLinkLabel(const QString& text, QWidget* parent);

  signals:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    // The box's links ask the shell through interaction, on the box's behalf.
    TAboutBox(UserInteraction& interaction, QWidget* parent);

    QFrame* Panel = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* LegalNotice = nullptr;
    QLabel* WebSiteLabel = nullptr;
    TLinkLabel* WebLink = nullptr;
    QLabel* TechSupportLabel = nullptr;
    TLinkLabel* SupportLink = nullptr;
    QPushButton* OKButton = nullptr;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // Places the texts at their designed positions where the font lets them fit there, and
    // moves them apart and grows the box where it does not, so that no text is cut.
    void LayOut();
    void WebLinkClick();
    void SupportLinkClick();
    void OKButtonClick();

    UserInteraction& interaction_;
};

// Makes the about box, hidden, once; the program calls it at start-up. The box belongs to
// the main window and so lives as long as the program. A second call changes nothing.
void CreateAboutBox(DialogHost& host);
// The about box, or null before CreateAboutBox (and after its window is gone).
TAboutBox* AboutBox();

// Help: the shell opens help.chm from the first of its places (ui/common/help_file.h) that
// holds it, found from the program's directory, whatever the working directory; a box
// names the places when none does.
void ShowHelp(DialogHost& host);
// Web page: the shell starts the browser with the product's web address.
void ShowWebPage(QWidget* owner, UserInteraction& interaction);
// About: the about box, not modal, in front.
void ShowAbout(DialogHost& host);

}  // namespace dorvane::ui
