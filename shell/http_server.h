#pragma once
// Browser mode: the bridge over HTTP on 127.0.0.1 only, with a Host check against DNS
// rebinding, a per-run token for /api/ (from the launch URL, then an HttpOnly cookie), no CORS
// headers, and capped request bodies.

#include "shell/bridge.h"

#include <functional>
#include <memory>
#include <string>

namespace shell {

struct ServeOptions {
    int port = 0;       // 0: any free port
    std::string token;  // empty: a fresh random one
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
