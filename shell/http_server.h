#pragma once
// Browser mode: the bridge over HTTP on 127.0.0.1 only, with a Host check against DNS
// rebinding, a per-run token for /api/ (from the launch URL, then an HttpOnly cookie), no CORS
// headers, and capped request bodies.

#include "shell/bridge.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace shell {

struct ServeOptions {
    int port = 0;       // 0: any free port
    std::string token;  // empty: a fresh random one
    // The longest a request may take to arrive, from its first byte to the last of its body; a
    // slower one is answered 408 and its connection closed. Honest requests on this loopback
    // connection, even a whole backup, arrive in well under a second.
    std::chrono::milliseconds arrival_bound = std::chrono::seconds(10);
};

class HttpServer {
public:
    HttpServer(Bridge& bridge, ServeOptions options);
    ~HttpServer();

    // Binds 127.0.0.1; returns the port. Throws core::Error when it cannot bind.
    int bind();
    // Serves until stop(); call after bind().
    void listen();
    void stop();

    const std::string& token() const { return token_; }
    std::string launch_url() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Bridge& bridge_;
    std::string token_;
    int port_ = 0;
    int requested_port_ = 0;
};

// 32 random hex digits.
std::string random_token();

}  // namespace shell
