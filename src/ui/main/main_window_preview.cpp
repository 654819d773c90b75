// The preview (temp.eml beside the program) and View, which hands that file to the
// desktop's opener; an open reader follows the preview.

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "export/message_export.h"
#include "platform/platform_error.h"
#include "ui/common/preview_place.h"
#include "ui/dialogs/reader_window.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"

namespace dorvane::ui {

QString TForm1::TempEmlPath() const {
    const QString program = interaction_.ProgramDirectory();
    const QString cache = interaction_.CacheDirectory();
    const bool writable = QFileInfo(program).isWritable();
    // The user's cache directory stands for their data directory here.
    if (!writable && !cache.isEmpty()) QDir().mkpath(cache);
    return PathQString(ui::TempEmlPath(PathText(program), writable, PathText(cache)));
}

void TForm1::ListMailSelectItem(int row, bool selected) {
    (void)row;  // the preview shows the first selected row, not the one just selected
    if (!selected || ListMailModel_->rowCount() == 0) return;
    const QList<int> rows = ListMail_->SelectedRows();
    if (rows.isEmpty()) return;
    RunCommand([this, first = rows.front()] { DoListMailSelectItem(first); });
}

void TForm1::ReadRowIntoRichEdit(int row) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    RichEdit1_.clear();
    RichEdit1_ = ReadRowText(row);
}

void TForm1::DoListMailSelectItem(int row) {
    ReadRowIntoRichEdit(row);
    if (TFormReader* reader = FormReader()) reader->ShowMessage(RichEdit1_);
    // Unlike an export, a preview that cannot be written says so: the user would
    // otherwise view the previous message without knowing.
    const std::string path = PathText(TempEmlPath());
    if (!WriteMessageFile(path, RichEdit1_)) {
        throw platform::PlatformError(platform::FormatErrorText("Cannot create file %s", path));
    }
}

void TForm1::ViewCurrentMessage() {
    if (ListMail_->SelectedRows().isEmpty()) return;
    // Without a program for .eml files the message is read here instead.
    if (!interaction_.OpenWithShell(this, TempEmlPath())) ReadCurrentMessage();
}

}  // namespace dorvane::ui
