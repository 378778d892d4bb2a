#pragma once

#include <string>

namespace testsupport {

// A loopback port where nothing listens: a socket holds it bound (so no one
// else takes it) without listening, and connections to it are refused.
class RefusedPort {
  public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;

  private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace testsupport
