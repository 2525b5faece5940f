/*
 * Keeps one host description for the whole process; setHost passes on the folder names and user
 * agent before moving the description into storage.
 */
#include "engine/app/Host.h"

#include "engine/io/Files.h"
#include "engine/io/Http.h"

namespace eng::app {
namespace {
HostInfo& current() {
    static HostInfo h;
    return h;
}
}  // namespace

void setHost(HostInfo host) {
    files::setDefaultDataFolder(host.dataFolderName, host.dataDirVariable);
    HttpClient::instance().setUserAgent(host.userAgent);
    current() = std::move(host);
}

const HostInfo& host() { return current(); }

}  // namespace eng::app
