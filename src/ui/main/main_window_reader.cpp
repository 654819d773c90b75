// Reading inside the window: Read Message opens the selected message in the reader, and
// Character Set chooses the code page the mail file's 8-bit texts are read in.

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "export/message_export.h"
#include "platform/platform_error.h"
#include "ui/dialogs/reader_window.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/window_settings.h"
#include "ui/main/folder_tree_view.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"

namespace dorvane::ui {

namespace {

const QString kReadMessageCaption = QStringLiteral("Read Message");
const QString kCharsetMenuCaption = QStringLiteral("Character Set");
const QString kCharsetKey = QStringLiteral("TextCharset");

}  // namespace

std::unique_ptr<platform::Charset> RememberedTextCharset() {
    const std::string name = WindowSettings().value(kCharsetKey).toString().toStdString();
    if (!name.empty()) {
        try {
            return std::make_unique<platform::Charset>(name);
        } catch (const platform::UserError&) {
            // A name this system cannot convert (the settings came from another machine):
            // the default serves until the user chooses again.
        }
    }
    return std::make_unique<platform::Charset>(platform::kDefaultCharset);
}

void TForm1::AddReaderCommands(QMenu* actions) {
    auto* read = new QAction(kReadMessageCaption, this);
    read->setObjectName(kReadMessageCaption);
    read->setStatusTip(kReadMessageCaption);
    connect(read, &QAction::triggered, this, &TForm1::ReadCurrentMessage);
    // Beside View, the other way to see a message.
    const QList<QAction*> items = actions->actions();
    const auto view = std::find_if(items.begin(), items.end(), [](const QAction* item) {
        return item->objectName() == QLatin1String("View the current mail");
    });
    QAction* after = view != items.end() && view + 1 != items.end() ? *(view + 1) : nullptr;
    actions->insertAction(after, read);

    QMenu* sets = actions->addMenu(kCharsetMenuCaption);
    // One set is checked at a time.
    charsetChoices_ = new QActionGroup(this);
    for (const std::string_view name : platform::OfferedCharsets()) {
        const QString caption =
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        auto* set = new QAction(caption, this);
        set->setObjectName(kCharsetMenuCaption + QLatin1Char('/') + caption);
        set->setCheckable(true);
        set->setChecked(name == charset_->Name());
        charsetChoices_->addAction(set);
        sets->addAction(set);
        connect(set, &QAction::triggered, this,
                [this, chosen = std::string(name)] { ChooseTextCharset(chosen); });
    }
}

void TForm1::ChooseTextCharset(const std::string& name) {
    RunCommand([this, &name] {
        auto chosen = std::make_unique<platform::Charset>(name);
        WindowSettings().setValue(kCharsetKey, QString::fromStdString(name));
        // The views are pointed at the new set before the old one goes.
        ListMailModel_->SetCharset(*chosen);
        ListFolder_->SetCharset(*chosen);
        charset_ = std::move(chosen);
        if (TFormReader* reader = FormReader()) reader->ShowAgain();
    });
    // The menu checks the set in use, also when the one chosen could not be made.
    const QString caption =
        kCharsetMenuCaption + QLatin1Char('/') + QString::fromStdString(charset_->Name());
    if (QAction* item = ActionByCaption(caption)) item->setChecked(true);
}

std::string TForm1::ReadRowText(int row) {
    const Toe5_MessageInfo& message = *state_.MessageList.at(static_cast<std::size_t>(row));
    return ReadListedMessage(reader_, state_.CurrentMailFile, message.DataOffset,
                             state_.RecoveredMode);
}

void TForm1::ReadCurrentMessage() {
    const QList<int> rows = ListMail_->SelectedRows();
    if (rows.isEmpty()) return;
    RunCommand([this, first = rows.front()] { ShowReader(*this, ReadRowText(first)); });
}

}  // namespace dorvane::ui
