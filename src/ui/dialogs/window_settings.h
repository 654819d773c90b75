#pragma once

#include <QSettings>
#include <QString>

namespace dorvane::ui {

// Where the window remembers the user's choices from one run to the next (the character
// set, the IMAP account's address); the window tests point it at a directory of their own.
inline QSettings WindowSettings() {
    return QSettings(QStringLiteral("dorvane"), QStringLiteral("dorvane"));
}

}  // namespace dorvane::ui
