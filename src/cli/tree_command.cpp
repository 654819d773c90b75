/*
 * Adds the "tree" subcommand, which prints a catalogue's folder hierarchy as an indented drawing.
 * Without an argument it reads folders.dbx in the located store root. The drawing is converted to
 * UTF-8 as a whole and printed before any warnings from reading the file.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/charset_option.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "store/folder_tree.h"
#include "store/store_location.h"
#include "store/store_paths.h"

namespace dorvane::cli {

void AddTreeCommand(CLI::App& app) {
    // Shared pointers because the callback, which runs after parsing, must see the values parsing
    // wrote into them.
    auto catalogue = std::make_shared<std::string>();
    auto charsetOption = std::make_shared<CharsetOption>();
    CLI::App* tree = app.add_subcommand(
        "tree", "Print the folder tree of a catalogue (default: folders.dbx of the store)");
    tree->add_option("CATALOGUE", *catalogue, "the catalogue file");
    AddCharsetOption(tree, *charsetOption);
    tree->callback([catalogue, charsetOption] {
        const std::string path = catalogue->empty()
                                     ? WithTrailingDelimiter(LocateStoreRoot()) + "folders.dbx"
                                     : *catalogue;
        ReaderState reader;
        FolderList folders;
        MessageList messages;
        // Both lists are passed, but only the folders are drawn.
        ReadDbxIndex(reader, path, &folders, &messages);
        // The drawing is ASCII, so the whole text decodes as its folder names do.
        std::cout << charsetOption->Chosen()->ToUtf8(RenderFolderTree(BuildFolderTree(folders)));
        ReportWarnings(path, reader.Warnings);
    });
}

}  // namespace dorvane::cli
