/*
 * Turns the --charset name into character sets. Chosen falls back to the default, while Given
 * gives null when no name was given. The validator refuses at parse time any name the Charset
 * constructor rejects. EncodedArgument converts command-line UTF-8 into the chosen set.
 */
#include "cli/charset_option.h"

#include "platform/platform_error.h"

namespace dorvane::cli {

std::unique_ptr<platform::Charset> CharsetOption::Chosen() const {
    return std::make_unique<platform::Charset>(Name.empty() ? platform::kDefaultCharset : Name);
}

std::unique_ptr<platform::Charset> CharsetOption::Given() const {
    if (Name.empty()) return nullptr;
    return std::make_unique<platform::Charset>(Name);
}

void AddCharsetOption(CLI::App* command, CharsetOption& option) {
    command
        ->add_option("--charset", option.Name,
                     "the code page the store's texts are in (default windows-1252): "
                     "windows-1250..1258, windows-874, shift_jis, gbk, big5, euc-kr, ...")
        ->check(CLI::Validator(
            [](const std::string& name) -> std::string {
                try {
                    // Built and thrown away only to learn whether the constructor throws. An empty
                    // return means the name is accepted.
                    platform::Charset{name};
                    return {};
                } catch (const platform::UserError& error) {
                    // The UserError's own message becomes the usage error shown for the option.
                    return error.what();
                }
            },
            "NAME"));
}

std::string EncodedArgument(const platform::Charset& charset, const std::string& text,
                            const std::string& option) {
    std::optional<std::string> encoded = charset.FromUtf8(text);
    // The error quotes the text and names the set, so the user can see which argument failed.
    if (!encoded) {
        throw CLI::ValidationError(
            option, "\"" + text + "\" has characters that " + charset.Name() + " cannot hold");
    }
    return *encoded;
}

}  // namespace dorvane::cli
