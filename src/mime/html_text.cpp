#include "mime/html_text.h"

#include <cstdint>
#include <cstdlib>

#include "platform/text_charset.h"

namespace dorvane::mime {

namespace {

// ASCII lower case; not <cctype>, whose answer depends on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i]) return false;
    }
    return true;
}

// A code point a page may name but no text may hold is shown as the replacement character.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    platform::AppendUtf8(out, code);
}

// The character reference at the start of text ("&amp;", "&#233;", "&#xE9;"), appended to
// out; returns the bytes it took, 0 when it is none we know (the '&' then stays as it is).
std::size_t AppendReference(std::string_view text, std::string& out) {
    const std::size_t end = text.find(';');
    if (end == std::string_view::npos || end > 10) return 0;
    const std::string_view name = text.substr(1, end - 1);
    if (!name.empty() && name[0] == '#') {
        const bool hex = name.size() > 1 && Lower(name[1]) == 'x';
        const std::string digits(name.substr(hex ? 2 : 1));
        if (digits.empty()) return 0;
        char* stop = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
        if (*stop != '\0') return 0;
        AppendUtf8(out, static_cast<std::uint32_t>(code > 0x10FFFF ? 0xFFFD : code));
        return end + 1;
    }
    static constexpr struct {
        std::string_view Name;
        std::uint32_t Code;
    } kNamed[] = {{"amp", '&'},     {"lt", '<'},        {"gt", '>'},       {"quot", '"'},
                  {"apos", '\''},   {"nbsp", 0xA0},     {"copy", 0xA9},    {"reg", 0xAE},
                  {"euro", 0x20AC}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013}};
    for (const auto& entry : kNamed) {
        if (name == entry.Name) {
            AppendUtf8(out, entry.Code);
            return end + 1;
        }
    }
    return 0;
}

// Elements after which the text continues on a new line.
bool BreaksLine(std::string_view tag) {
    static constexpr std::string_view kBlocks[] = {"br",         "p",  "div", "tr", "li", "h1",
                                                   "h2",         "h3", "h4",  "h5", "h6", "table",
                                                   "blockquote", "hr", "pre", "ul", "ol"};
    for (const std::string_view block : kBlocks) {
        if (tag == block) return true;
    }
    return false;
}

}  // namespace

std::string HtmlToText(std::string_view html) {
    std::string text;
    text.reserve(html.size());
    bool blank = false;  // the last character written was white space
    std::size_t at = 0;
    while (at < html.size()) {
        const char c = html[at];
        if (c == '<') {
            const std::string_view rest = html.substr(at);
            if (rest.substr(0, 4) == "<!--") {
                const std::size_t close = html.find("-->", at + 4);
                at = close == std::string_view::npos ? html.size() : close + 3;
                continue;
            }
            const std::size_t close = html.find('>', at);
            if (close == std::string_view::npos) break;
            const bool opening = at + 1 < close && html[at + 1] != '/';
            std::size_t nameStart = opening ? at + 1 : at + 2;
            std::size_t nameEnd = nameStart;
            while (nameEnd < close && html[nameEnd] != ' ' && html[nameEnd] != '/' &&
                   html[nameEnd] != '\t' && html[nameEnd] != '\r' && html[nameEnd] != '\n') {
                ++nameEnd;
            }
            std::string tag;
            for (std::size_t i = nameStart; i < nameEnd; ++i) tag += Lower(html[i]);
            at = close + 1;
            if ((tag == "script" || tag == "style" || tag == "head" || tag == "title") && opening) {
                // Their content is no text for the reader: skip to the closing tag.
                std::size_t end = at;
                while (end < html.size() && !StartsWithNoCase(html.substr(end), "</" + tag)) {
                    end = html.find('<', end + 1);
                    if (end == std::string_view::npos) end = html.size();
                }
                at = end;
                continue;
            }
            if (BreaksLine(tag)) {
                while (!text.empty() && text.back() == ' ') text.pop_back();
                text += '\n';
                blank = true;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // HTML folds white space; line breaks come from the elements.
            if (!blank) text += ' ';
            blank = true;
            ++at;
            continue;
        }
        blank = false;
        if (c == '&') {
            const std::size_t used = AppendReference(html.substr(at), text);
            if (used > 0) {
                at += used;
                continue;
            }
        }
        text += c;
        ++at;
    }
    // No blank at the start of a line, no blank lines in runs of more than one.
    std::string tidy;
    tidy.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == ' ' || text[i] == '\n') && tidy.empty()) continue;
        if (text[i] == ' ' && tidy.back() == '\n') continue;
        if (text[i] == '\n' && tidy.size() >= 2 && tidy[tidy.size() - 1] == '\n' &&
            tidy[tidy.size() - 2] == '\n') {
            continue;
        }
        tidy += text[i];
    }
    while (!tidy.empty() && (tidy.back() == '\n' || tidy.back() == ' ')) tidy.pop_back();
    if (!tidy.empty()) tidy += '\n';
    return tidy;
}

}  // namespace dorvane::mime
