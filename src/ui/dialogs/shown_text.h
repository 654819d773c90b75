#pragma once

#include <string>

#include <QString>

#include "platform/text_charset.h"

namespace dorvane::ui {

// A mail file's text (a sender, a subject, a folder's name) as the user reads it: its 8-bit
// bytes are in the code page of the machine that wrote the file, which the user chose as
// charset.
inline QString MailText(const std::string& text, const platform::Charset& charset) {
    if (platform::IsAscii(text)) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    const std::string decoded = charset.ToUtf8(text);
    return QString::fromUtf8(decoded.data(), static_cast<qsizetype>(decoded.size()));
}

// 8-bit text of the program's own (an error's text with the path in it) for showing. On
// Windows that is the system code page; elsewhere each byte shows as the character of the
// same value, so no byte is lost or replaced.
inline QString ShownText(const std::string& text) {
#ifdef _WIN32
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
#else
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
#endif
}

// Paths as the file functions take them.
inline std::string PathText(const QString& path) {
#ifdef _WIN32
    return path.toLocal8Bit().toStdString();
#else
    return path.toUtf8().toStdString();
#endif
}

inline QString PathQString(const std::string& path) {
#ifdef _WIN32
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
#else
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
#endif
}

}  // namespace dorvane::ui
