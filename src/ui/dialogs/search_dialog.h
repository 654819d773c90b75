#pragma once

// The "Find Message" dialog: narrows the main window's message list by sender, recipient,
// subject and received date. A search removes what fails from the list itself; reading
// the folder again brings the full list back.

#include <QPointer>
#include <QWidget>

#include "listing/message_search.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorvane::ui {

class DialogHost;
class TitleStrip;

class TFormSearch : public QWidget {
    Q_OBJECT
  public:
    // A dialog over the host's list. It is a window of its own, but a child of the host's
    // window, so it is disabled while a command holds that window (an export walking the
    // list) and goes with it.
    explicit TFormSearch(DialogHost& host);

    // The criteria as the controls hold them, untrimmed, the texts encoded in the host's
    // character set; the bounds only where ticked. A text that set cannot hold is put in
    // refused (the first one only).
    SearchCriteria Criteria(QString& refused) const;

    TitleStrip* FlatTitlebar1;
    QPushButton* FlatButton1;
    QLineEdit* EditFrom;
    QLineEdit* Editto;
    QLineEdit* Editsubject;
    QDateEdit* timebefore;
    QDateEdit* timeafter;
    QCheckBox* checkbefore;
    QCheckBox* checkafter;
    QPushButton* FlatButton2;
    QPushButton* FlatButton3;
    QLabel* Label1;

    // Find Now: narrows the main window's list; the dialog stays open.
    void FlatButton2Click();

  private:
    void Ontime();
    void FormCreate();
    QDateEdit* MakeDatePicker(const char* name, int top);

    DialogHost& host_;
    QPointer<QWidget> window_;
};

// The Search command: a notice when the list shows no message; otherwise opens the dialog,
// or brings the open one to the front with its entries as they are.
void ShowSearch(DialogHost& host);

// The open dialog, or nullptr when none is open.
TFormSearch* FormSearch();

}  // namespace dorvane::ui
