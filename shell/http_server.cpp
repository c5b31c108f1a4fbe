#include "shell/http_server.h"

#include "core/base/error.h"
#include "shell/http_connection.h"

#include <httplib.h>
#include <sodium.h>

#include <chrono>

namespace shell {

namespace {

// The largest honest request is a backup restore: the whole library as Base64 inside JSON.
constexpr size_t kMaxBody = 64u * 1024 * 1024;
// Workers start as connections come; this many at most, each connection holding one while it is
// open (a slow one only until its request's arrival bound).
constexpr size_t kMaxWorkers = 256;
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

// Whether the request comes from a page of another site or another port, as far as the
// browser tells: its Origin, or Sec-Fetch-Site.
bool foreign_request(const httplib::Request& req, const std::string& port) {
    if (req.has_header("Origin")) {
        const std::string origin = req.get_header_value("Origin");
        if (origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port) return true;
    }
    const std::string site = req.get_header_value("Sec-Fetch-Site");
    return site == "cross-site" || site == "same-site";
}

bool accepts_brotli(const httplib::Request& req) {
    const std::string accepted = req.get_header_value("Accept-Encoding");
    size_t pos = 0;
    while ((pos = accepted.find("br", pos)) != std::string::npos) {
        const bool starts = pos == 0 || accepted[pos - 1] == ' ' || accepted[pos - 1] == ',';
        const size_t end = pos + 2;
        const bool ends =
            end == accepted.size() || accepted[end] == ',' || accepted[end] == ';' || accepted[end] == ' ';
        if (starts && ends) return accepted.compare(end, 4, ";q=0") != 0 || accepted.compare(end, 5, ";q=0.") == 0;
        pos = end;
    }
    return false;
}

// Sends `bytes` as they are: a body of known length given as a provider is never compressed
// again by the server (compressing on the fly costs far more than it saves on a loopback
// connection). `owner` keeps the bytes alive until they are sent. An empty body gets no
// provider: the library takes a provider of length 0 for one of unknown length and keeps
// asking it for more, so the worker would spin and the kept-alive connection would never be
// read again.
void send_bytes(httplib::Response& res, std::string_view bytes, const std::string& content_type,
                std::shared_ptr<const void> owner = nullptr) {
    if (bytes.empty()) {
        if (res.status != 204) res.set_header("Content-Type", content_type);
        return;
    }
    res.set_content_provider(bytes.size(), content_type,
                             [bytes, owner](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(bytes.data() + offset, length);
                             });
}

void send_as_is(httplib::Response& res, std::string body, const std::string& content_type) {
    auto owned = std::make_shared<const std::string>(std::move(body));
    send_bytes(res, *owned, content_type, owned);
}

// `api`: an answer of the bridge's requests, never to be cached.
void answer(httplib::Response& res, Response r, bool api = true) {
    res.status = r.status;
    if (api) res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    send_as_is(res, std::move(r.body), r.content_type);
}

}  // namespace

struct HttpServer::Impl {
    explicit Impl(std::chrono::milliseconds arrival_bound) : server(arrival_bound) {}
    BoundedServer server;
};

std::string random_token() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

HttpServer::HttpServer(Bridge& bridge, ServeOptions options)
    : impl_(std::make_unique<Impl>(options.arrival_bound)),
      bridge_(bridge),
      token_(options.token.empty() ? random_token() : options.token),
      requested_port_(options.port) {
    auto& svr = impl_->server;
    svr.set_payload_max_length(kMaxBody);
    // Enough workers that slow or idle connections never leave the page's requests waiting;
    // the server takes ownership of the pool.
    svr.new_task_queue = [] { return std::make_unique<WorkerPool>(kMaxWorkers).release(); };
    // An answer leaves in one write (the connection holds its headers back for the body) and
    // without waiting for the peer's acknowledgement.
    svr.set_tcp_nodelay(true);
    // A request must keep arriving: a client silent this long is dropped, and so is one still
    // sending at the arrival bound.
    svr.set_read_timeout(std::chrono::seconds(3));
    svr.set_keep_alive_timeout(5);

    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::string host = req.get_header_value("Host");
        std::string port = std::to_string(port_);
        if (req.get_header_value_count("Host") != 1 || (host != "127.0.0.1:" + port && host != "localhost:" + port)) {
            answer(res, {403, "application/json", error_body("forbidden host")});
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path.rfind("/api/", 0) == 0) {
            if (foreign_request(req, port)) {
                answer(res, {403, "application/json", error_body("requests from other sites are refused")});
                return httplib::Server::HandlerResponse::Handled;
            }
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
        // Assets go out as stored, Brotli-compressed, to a client that accepts it.
        const AssetTable* assets = bridge_.assets();
        if (!api && req.method == "GET" && assets) {
            if (const AssetRecord* r = assets->resolve_record(path)) {
                res.set_header("Vary", "Accept-Encoding");
                res.set_header("X-Content-Type-Options", "nosniff");
                res.set_header("Cache-Control",
                               has_content_hash(r->key) ? "public, max-age=31536000, immutable" : "no-cache");
                if (accepts_brotli(req)) {
                    res.set_header("Content-Encoding", "br");
                    // Linked in: the stored bytes live as long as the program.
                    send_bytes(res, assets->compressed(*r), media_type_for(r->key));
                } else {
                    send_as_is(res, *assets->read(r->key), media_type_for(r->key));
                }
                return;
            }
        }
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
    svr.widen_backlog();
    return port_;
}

void HttpServer::listen() { impl_->server.listen_after_bind(); }

void HttpServer::stop() {
    if (impl_) impl_->server.halt();
}

std::string HttpServer::launch_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_; }

}  // namespace shell
