// Lexipic: the game's executable. It names the game to the engine; every component (and every game
// option) registers itself, and the engine does the rest.
#include <filesystem>
#include <system_error>

#include "engine/app/Main.h"

extern const char* const kLexipicVersion;

namespace {

// The bundled sample content: beside an installed binary (<prefix>/bin/lexipic reads
// <prefix>/share/lexipic/assets), else the source tree the build came from.
std::string bundledAssets() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = self.parent_path().parent_path() / LEXIPIC_INSTALLED_ASSETS;
        if (std::filesystem::is_directory(installed, ec)) return installed.string();
    }
    return LEXIPIC_BUNDLED_ASSETS;
}

}  // namespace

int main(int argc, char** argv) {
    eng::app::HostInfo host;
    host.title = "Lexipic";
    host.userAgent = std::string("Lexipic/") + kLexipicVersion;
    host.dataFolderName = "lexipic";
    host.dataDirVariable = "LEXIPIC_DATA_DIR";
    host.bundledAssetsDir = bundledAssets();
    return eng::app::main(argc, argv, host);
}
