// Lexipic: the game's executable. It names the game to the engine; every component (and every game
// option) registers itself, and the engine does the rest.
#include "engine/app/Main.h"

extern const char* const kLexipicVersion;

int main(int argc, char** argv) {
    eng::app::HostInfo host;
    host.title = "Lexipic";
    host.userAgent = std::string("Lexipic/") + kLexipicVersion;
    host.dataFolderName = "lexipic";
    host.dataDirVariable = "LEXIPIC_DATA_DIR";
    host.bundledAssetsDir = LEXIPIC_BUNDLED_ASSETS;
    return eng::app::main(argc, argv, host);
}
