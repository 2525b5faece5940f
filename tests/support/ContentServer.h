// A real content server for tests: a small content pack written by the test, exported with
// `lexipic-content export-server` and served by nginx through tools/serve-content.sh on a free
// loopback port.
//
//   test::ContentPack pack(content);           // pictures for every level, flags, group icons
//   test::NginxServer server(pack.exported());
//   storage.remoteUrl = server.url("/");
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "game/data/LocalizationData.h"
#include "tests/engine/io/TempDir.h"
#include "tests/support/Nginx.h"

namespace test {

// An assets folder holding `content` in every language of `languages` with a small distinct PNG for
// every picture the game asks for, and its content-server layout.
class ContentPack {
public:
    explicit ContentPack(LocalizationData content, std::vector<std::string> languages = {"english"});

    // The assets folder (StreamingAssets/, Resources/).
    std::string assets() const { return dir_ / "assets"; }
    // The folder export-server wrote: index.html, details/, pictures/. Empty when the export failed
    // (the test has failed then).
    const std::string& exported() const { return exported_; }
    // The exported bytes of a file (relative to exported()); empty when missing.
    std::vector<uint8_t> served(const std::string& relative) const;

    // A distinct small PNG for `seed`.
    static std::vector<uint8_t> picture(int seed, int side = 24);

private:
    eng::testing::TempDir dir_;
    std::string exported_;
};

// Nginx that fails the test (with nginx's words) when it does not start: missing, or cannot listen.
class NginxServer : public Nginx {
public:
    explicit NginxServer(std::string folder);
};

// A loopback port nothing listens on (taken from the system, then let go).
int unusedLoopbackPort();

class ScriptedServer;
// Routes every file below `folder` on `server` at `prefix` + its relative path, %-escaped as the game
// asks for it ("/pictures/Wild%20animals/1.png"): a scripted copy of a content server whose answers
// a test can then replace one by one.
void routeFolder(ScriptedServer& server, const std::string& folder, const std::string& prefix = "");

}  // namespace test
