#include "shell/http_server.h"

#include "core/store/error.h"

#include <httplib.h>
#include <sodium.h>

namespace shell {

namespace {

constexpr size_t kMaxBody = 256u * 1024 * 1024;
constexpr const char* kCookie = "lexiwell_token";

bool same_token(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string cookie_value(const httplib::Request& req, const std::string& name) {
    std::string cookies = req.get_header_value("Cookie");
    size_t pos = 0;
    while (pos < cookies.size()) {
        size_t end = cookies.find(';', pos);
        std::string part = cookies.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t b = part.find_first_not_of(' ');
        if (b != std::string::npos) part = part.substr(b);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return "";
}

// `api`: an answer of the bridge's requests, never to be cached.
void answer(httplib::Response& res, const Response& r, bool api = true) {
    res.status = r.status;
    res.set_content(r.body, r.content_type);
    if (api) res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
}

}  // namespace

struct HttpServer::Impl {
    httplib::Server server;
};

std::string random_token() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

HttpServer::HttpServer(Bridge& bridge, ServeOptions options)
    : impl_(std::make_unique<Impl>()),
      bridge_(bridge),
      token_(options.token.empty() ? random_token() : options.token),
      requested_port_(options.port) {
    auto& svr = impl_->server;
    svr.set_payload_max_length(kMaxBody);

    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::string host = req.get_header_value("Host");
        std::string port = std::to_string(port_);
        if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
            answer(res, {403, "application/json", error_body("forbidden host")});
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/api/", 0) == 0) {
            std::string given = req.get_header_value("X-Lexiwell-Token");
            if (given.empty()) given = cookie_value(req, kCookie);
            if (!same_token(given, token_)) {
                answer(res, {403, "application/json", error_body("missing or wrong token")});
                return httplib::Server::HandlerResponse::Handled;
            }
        } else if (req.has_param("token") && same_token(req.get_param_value("token"), token_)) {
            res.set_header("Set-Cookie", std::string(kCookie) + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // One route table, the bridge's: every request goes to Bridge::handle with its raw path and
    // query, as the desktop window's scheme hands them over.
    auto route = [this](const httplib::Request& req, httplib::Response& res) {
        std::string_view target = req.target;
        const size_t q = target.find('?');
        std::string_view path = target.substr(0, q);
        std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
        const bool api = path.rfind("/api/", 0) == 0;
        answer(res, bridge_.handle(req.method, path, req.body, query), api);
    };
    svr.Get(R"(/.*)", route);
    svr.Post(R"(/.*)", route);
    svr.Put(R"(/.*)", route);
    svr.Delete(R"(/.*)", route);
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind() {
    auto& svr = impl_->server;
    if (requested_port_ > 0) {
        if (!svr.bind_to_port("127.0.0.1", requested_port_))
            throw core::Error("cannot listen on 127.0.0.1:" + std::to_string(requested_port_));
        port_ = requested_port_;
    } else {
        port_ = svr.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw core::Error("cannot listen on 127.0.0.1");
    }
    return port_;
}

void HttpServer::listen() { impl_->server.listen_after_bind(); }

void HttpServer::stop() {
    if (impl_) impl_->server.stop();
}

std::string HttpServer::launch_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_; }

}  // namespace shell
