#pragma once

#include <functional>
#include <string>

#include "listing/message_search.h"
#include "platform/text_charset.h"

class QString;
class QWidget;

namespace dorvane::ui {

class UserInteraction;

// What the dialogs may ask of the main window, and all they see of it: the window itself
// (their parent, and what a run locks), the user-interaction seam, the way the window runs
// a command and shows its outcome, and the list a search narrows.
class DialogHost {
  public:
    virtual QWidget* HostWindow() = 0;
    virtual UserInteraction& Interaction() = 0;
    // Runs one command as the window runs its own: an error ends it in the error box.
    virtual void RunCommand(const std::function<void()>& command) = 0;
    // Shows the outcome of a run in the window's status bar.
    virtual void ShowOutcome(const QString& text) = 0;
    // The mail file whose messages the list shows, and how many rows it shows.
    virtual const std::string& ShownMailFile() const = 0;
    virtual int ShownRowCount() const = 0;
    // The character set the user chose for the mail file's 8-bit texts (Actions ->
    // Character Set): what the list shows them in, and what typed criteria are encoded in.
    virtual const platform::Charset& TextCharset() const = 0;
    // Keeps in the list only the messages that match criteria (which hold at least one
    // criterion); a list without messages stays as it is.
    virtual void NarrowList(const SearchCriteria& criteria) = 0;

  protected:
    ~DialogHost() = default;
};

}  // namespace dorvane::ui
