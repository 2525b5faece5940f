// nginx serving a folder on a free loopback port through tools/serve-content.sh, for tests and
// benchmarks of the content server.
#pragma once
#include <sys/types.h>

#include <string>

namespace test {

// nginx serving `folder` on 127.0.0.1, started by the constructor (running() tells whether it came up)
// and stopped by the destructor.
class Nginx {
public:
    explicit Nginx(std::string folder);
    ~Nginx();
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    // The address of `path` ("/" the base).
    std::string url(const std::string& path = "/") const;
    int port() const { return port_; }
    bool running() const { return pid_ > 0; }
    // What nginx said on its last start.
    std::string log() const;
    // Stops the server (its whole process group) and waits for it.
    void stop();
    // Starts it again on the same port; false when it did not come up.
    bool start();

private:
    bool launch(int port);
    std::string folder_;
    std::string log_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace test
