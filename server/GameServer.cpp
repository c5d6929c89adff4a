#include "GameServer.h"

#include <httplib.h>

#include "AvatarPainter.h"
#include "FormDecoder.h"
#include "RequestLog.h"
#include "Storage.h"

namespace vonaro::server {
namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";

void refuse(httplib::Response& response, int status, const std::string& reason) {
    response.status = status;
    response.set_content(reason + "\n", kTextType);
}

// A Host header as a client sends it: a name or address and a port, nothing else.
bool plainHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == ':' || c == '[' || c == ']';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

GameServer::GameServer(ApiHandler& api, const ResourceHandler& resources, Storage& storage, size_t threads)
    : api_(api), resources_(resources), storage_(storage), http_(std::make_unique<httplib::Server>()) {
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // SO_REUSEADDR only: a restart may take the port while old connections linger, but a
    // second server on a port already listened on fails (the library's default adds
    // SO_REUSEPORT, which would let two servers share the port silently).
    http_->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Answers are small and go out in several writes: without this, Nagle's algorithm and the
    // peer's delayed acknowledgement hold each keep-alive answer back by about 40 ms.
    http_->set_tcp_nodelay(true);
    http_->set_payload_max_length(kMaxBodyBytes);
    http_->set_keep_alive_max_count(100000);
    http_->set_keep_alive_timeout(5);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    route();
}

GameServer::~GameServer() = default;

std::string GameServer::serverBase(const std::string& hostHeader) const {
    return "http://" + (plainHost(hostHeader) ? hostHeader : boundAddress_);
}

void GameServer::route() {
    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        RequestLog::begin();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        RequestLog::finish(request, response);
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const std::string reason = response.status == 413   ? "request body larger than 65536 bytes"
                                   : response.status == 404 ? "not found"
                                                            : "request refused";
        response.set_content(reason + "\n", kTextType);
    });
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string reason = "server failure";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reason += std::string(": ") + e.what();
        } catch (...) {
        }
        refuse(response, 500, reason);
    });
    http_->Post("/vonaro/vonaro_api.php", [this](const httplib::Request& request, httplib::Response& response) {
        const ApiAnswer answer = api_.handle(request.body, serverBase(request.get_header_value("Host")));
        RequestLog::noteApi(answer.api);
        response.status = answer.status;
        response.set_content(answer.body, kTextType);
    });
    http_->Get(R"(/vonaro/resources/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        resources_.serve(request.matches[1], response);
    });
    http_->Get("/vonaro/avatar", [this](const httplib::Request& request, httplib::Response& response) {
        const size_t question = request.target.find('?');
        const auto query = FormDecoder::decode(
            question == std::string::npos ? std::string_view() : std::string_view(request.target).substr(question + 1));
        const auto id = query.fields ? query.fields->find("id") : std::nullopt;
        const std::string idText(id.value_or(""));
        const bool digits = !idText.empty() && idText.size() <= 15 && idText.find_first_not_of("0123456789") == std::string::npos;
        const long long value = digits ? std::stoll(idText) : 0;
        if (value < 1) return refuse(response, 404, "not found: no avatar of that id");
        if (!storage_.player(value, 0)) return refuse(response, 404, "not found: no player " + idText);
        Picture picture = AvatarPainter::paint(value);
        response.set_content(std::move(picture.bytes), picture.mimeType.c_str());
    });
    http_->Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok\n", kTextType);
    });
}

int GameServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound > 0) boundAddress_ = host + ":" + std::to_string(bound);
    return bound > 0 ? bound : -1;
}

bool GameServer::run() {
    return http_->listen_after_bind();
}

void GameServer::stop() {
    http_->stop();
}

}  // namespace vonaro::server
