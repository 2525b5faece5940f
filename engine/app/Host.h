// What the executable tells the engine about the game it hosts: the names the engine shows or uses
// on the game's behalf. The engine itself names no game; without a host description it runs with the
// neutral defaults below (tests and benchmarks do).
#pragma once
#include <string>

namespace eng::app {

struct HostInfo {
    std::string title;           // the window title
    std::string userAgent;       // the User-Agent of HTTP requests; empty sends none
    std::string dataFolderName;  // the persistent folder under the data home; empty: "game"
    std::string dataDirVariable; // an environment variable that names the persistent folder; empty: none
    std::string bundledAssetsDir;  // the assets folder when no --assets is given; empty: "assets" here
};

// Keeps the description for the application and hands the folder name and the user agent to the
// file and HTTP layers. Call it before Application::init.
void setHost(HostInfo host);
const HostInfo& host();

}  // namespace eng::app
