// lexipic-content: tools for game makers working on a content pack.
//
//   lexipic-content validate ASSETS_DIR
//   lexipic-content export-server ASSETS_DIR OUT_DIR
//   lexipic-content preview ASSETS_DIR OUT.png [--category NAME]
//   lexipic-content new-category NAME LEVELS MODE [--assets ASSETS_DIR]
#include "tools/lexipic-content/Commands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// This text is kept by hand beside the dispatch in main(), so a new command or option has to be
// added in both.
const char* const kUsage =
    "usage:\n"
    "  lexipic-content validate ASSETS_DIR\n"
    "      Checks every content file and the pictures it names; exit code 0 only when clean.\n"
    "  lexipic-content export-server ASSETS_DIR OUT_DIR\n"
    "      Writes the content-server layout (index.html, details/, pictures/) to OUT_DIR.\n"
    "  lexipic-content preview ASSETS_DIR OUT.png [--category NAME]\n"
    "      Draws every level (pictures, level number, mode, the answer in every language) on a\n"
    "      contact sheet for review; NAME draws that category only.\n"
    "  lexipic-content new-category NAME LEVELS MODE [--assets ASSETS_DIR]\n"
    "      Appends a starter category to every content file (ASSETS_DIR defaults to ./assets).\n"
    "      MODE: Default, Pixel, Erasure, Planks, ImageText, ChoseAnAnswer, FourImages or 0-6.\n";

// Exit code 2 marks a wrong command line, distinct from the 1 returned when an exception ends a
// command.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Asking for help prints to stdout and succeeds, while giving no arguments prints the same
    // text to stderr and returns 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return args.empty() ? usage() : (std::fputs(kUsage, stdout), 0);
    try {
        const std::string& command = args[0];
        // Each command matches only with its exact argument count, and an option is accepted only
        // at the end. Anything else, such as a --category without a name, falls through to
        // usage().
        if (command == "validate" && args.size() == 2) return content::runValidate(args[1]);
        if (command == "export-server" && args.size() == 3) return content::runExportServer(args[1], args[2]);
        if (command == "preview" && (args.size() == 3 || (args.size() == 5 && args[3] == "--category")))
            return content::runPreview(args[1], args[2], args.size() == 5 ? args[4] : "");
        // The folder moves to the front of the call, although it comes last on the command line.
        // The default "assets" is relative to the working directory.
        if (command == "new-category" && (args.size() == 4 || (args.size() == 6 && args[4] == "--assets")))
            return content::runNewCategory(args.size() == 6 ? args[5] : "assets", args[1], args[2], args[3]);
    } catch (const std::exception& e) {
        // Exceptions that leave a command, for instance from a filesystem call, become one line on
        // stderr instead of terminating the program.
        std::fprintf(stderr, "lexipic-content: %s\n", e.what());
        return 1;
    }
    return usage();
}
