#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "cli/charset_option.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "store/uoexpress.h"

namespace dorvane::cli {

namespace {

struct CatOptions {
    std::string File;
    std::int64_t Offset = 0;
    bool Recovered = false;
    CharsetOption Charset;
};

// Passes bytes on to standard output and counts them, so that a read that gave nothing can
// be told apart from a message that is there.
class CountingOutput final : public std::streambuf {
  public:
    explicit CountingOutput(std::streambuf& target) : target_(target) {}
    std::uint64_t Count() const { return count_; }

  protected:
    std::streamsize xsputn(const char* bytes, std::streamsize size) override {
        const std::streamsize put = target_.sputn(bytes, size);
        count_ += static_cast<std::uint64_t>(put);
        return put;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

  private:
    std::streambuf& target_;
    std::uint64_t count_ = 0;
};

void RunCat(const CatOptions& options) {
    ReaderState reader;
    // With a character set the text is decoded whole: a multibyte character must not be
    // cut where a block of the file ends.
    const auto charset = options.Charset.Given();
    std::stringstream decoded;
    CountingOutput counted(charset ? *decoded.rdbuf() : *std::cout.rdbuf());
    std::ostream out(&counted);
    if (options.Recovered) {
        ReadRecoveredText(reader, options.File, options.Offset, out);
    } else {
        ReadMessageText(reader, options.File, options.Offset, out);
    }
    if (counted.Count() == 0) {
        throw NoMessageAt(options.File, options.Offset);
    }
    if (charset) std::cout << charset->ToUtf8(std::move(decoded).str());
    if (!out) std::cout.setstate(std::ios::badbit);
    ReportWarnings(options.File, reader.Warnings);
}

}  // namespace

void AddCatCommand(CLI::App& app) {
    auto options = std::make_shared<CatOptions>();
    CLI::App* cat = app.add_subcommand("cat", "Write a message's stored text to standard output");
    cat->add_option("FILE", options->File, "the DBX file")->required();
    cat->add_option("OFFSET", options->Offset, "the message's DataOffset (the Position column)")
        ->required();
    cat->add_flag("--recovered", options->Recovered,
                  "read as a salvaged message: no header check, NUL bytes as blanks");
    AddCharsetOption(cat, options->Charset);
    cat->callback([options] { RunCat(*options); });
}

}  // namespace dorvane::cli
