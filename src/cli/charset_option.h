#pragma once

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "platform/text_charset.h"

namespace dorvane::cli {

// The --charset option of the commands that show the index's texts: the code page of the
// machine that wrote the store, for reading its 8-bit texts.
struct CharsetOption {
    std::string Name;  // empty when the user gave none

    // The set named, else the default (windows-1252).
    std::unique_ptr<platform::Charset> Chosen() const;
    // The set named, none when the user gave none: for outputs whose bytes stay as stored
    // unless asked (list --json).
    std::unique_ptr<platform::Charset> Given() const;
};

// Adds --charset NAME to command; an unknown name is a usage error.
void AddCharsetOption(CLI::App* command, CharsetOption& option);

// text from the terminal (UTF-8) in charset, for matching the stored bytes exactly; a
// usage error naming option when charset has no code for one of its characters.
std::string EncodedArgument(const platform::Charset& charset, const std::string& text,
                            const std::string& option);

}  // namespace dorvane::cli
