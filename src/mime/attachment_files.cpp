#include "mime/attachment_files.h"

#include <filesystem>
#include <ostream>
#include <set>

#include "export/message_export.h"

namespace dorvane::mime {

namespace {

constexpr std::size_t kLongestName = 200;

// Names Windows gives to devices, with or without an extension.
bool IsDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// The name cut to at most `room` bytes without splitting a UTF-8 character.
std::string_view Shortened(std::string_view text, std::size_t room) {
    if (text.size() <= room) return text;
    std::size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// "photo.jpg" as "photo (2).jpg"; a name without an extension takes the number at its end.
std::string Numbered(const std::string& name, int number) {
    const std::size_t dot = name.rfind('.');
    const std::string suffix = " (" + std::to_string(number) + ")";
    if (dot == std::string::npos || dot == 0) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

std::string SafeFileName(std::string_view name, std::size_t index) {
    // Only the last part of a path: mail clients send "C:\Photos\a.jpg" and "../a.jpg".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) continue;
        safe += std::string_view("<>:\"|?*").find(c) != std::string_view::npos ? '_' : c;
    }
    // Windows drops trailing dots and blanks; a leading dot would hide the file.
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
    while (!safe.empty() && (safe.front() == '.' || safe.front() == ' ')) safe.erase(0, 1);
    if (IsDeviceName(safe)) safe.insert(0, "_");
    if (safe.size() > kLongestName) {
        // Keep the extension, which tells the desktop what opens the file.
        const std::size_t dot = safe.rfind('.');
        const std::string extension =
            dot != std::string::npos && safe.size() - dot <= 16 ? safe.substr(dot) : "";
        safe = std::string(Shortened(safe, kLongestName - extension.size())) + extension;
    }
    if (safe.empty()) safe = "attachment " + std::to_string(index + 1);
    return safe;
}

std::vector<std::string> SafeFileNames(const std::vector<Attachment>& attachments) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const std::string safe = SafeFileName(attachments[i].FileName, i);
        std::string name = safe;
        // Each name takes at most one number per attachment before it: bounded.
        for (int number = 2; taken.contains(name); ++number) name = Numbered(safe, number);
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

SavedAttachments SaveAttachments(const MailMessage& message, const std::string& directory) {
    SavedAttachments saved;
    const auto& attachments = message.Attachments();
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const std::string name = SafeFileName(attachments[i].FileName, i);
        const std::string bytes = message.AttachmentBytes(i);
        const auto write = [&](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        };
        // One number past the attachments already written is always enough for this
        // message's own repeats; the rest of the bound is for files there before.
        const int tries = static_cast<int>(attachments.size()) + 1000;
        bool written = false;
        std::string path;
        for (int number = 1; number <= tries && !written; ++number) {
            path =
                (std::filesystem::path(directory) / (number == 1 ? name : Numbered(name, number)))
                    .string();
            if (std::filesystem::exists(path)) continue;
            written = WriteNewFileWhole(path, write);
            if (!written && !std::filesystem::exists(path)) break;
        }
        if (written) {
            saved.Paths.push_back(path);
        } else {
            saved.Failures.push_back(path + ": cannot write the file");
        }
    }
    return saved;
}

}  // namespace dorvane::mime
