#include "GameServer.h"

#include <chrono>

#include "AvatarPainter.h"
#include "FormDecoder.h"
#include "RequestLog.h"
#include "Storage.h"

namespace vonaro::server {
namespace {

const std::string kResources = "/vonaro/resources/";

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

HttpServer::Settings withBodyLimit(HttpServer::Settings settings) {
    settings.limits.maxBodyBytes = GameServer::kMaxBodyBytes;
    return settings;
}

}  // namespace

GameServer::GameServer(ApiHandler& api, const ResourceHandler& resources, Storage& storage,
                       HttpServer::Settings transport, RequestLog::Settings log, Metrics& metrics,
                       const WebPages& pages)
    : api_(api),
      resources_(resources),
      storage_(storage),
      metrics_(metrics),
      pages_(pages),
      log_(log),
      http_(withBodyLimit(transport), [this](const HttpRequest& request) { return handle(request); },
            [this](const HttpRequest& request, const HttpResponse& response) {
                log_.write(request.method, request.path, {}, response.status, 0);
                metrics_.countAnswer(Metrics::apiIndex("other"), response.status, 0);
            }) {
    metrics_.setOpenConnections([this] { return http_.openConnections(); });
}

GameServer::~GameServer() {
    stop();
    if (metricsThread_.joinable()) metricsThread_.join();
}

std::string GameServer::serverBase(const HttpRequest& request) const {
    // Behind a proxy that ends TLS the game asked for https; the header only shapes the
    // addresses in the asker's own answer, so trusting it gives nobody anything.
    const std::string scheme = request.header("x-forwarded-proto") == "https" ? "https://" : "http://";
    const std::string& host = request.header("host");
    return scheme + (plainHost(host) ? host : boundAddress_);
}

HttpResponse GameServer::handle(const HttpRequest& request) const {
    const auto started = std::chrono::steady_clock::now();
    std::string api;
    size_t metricsApi = Metrics::apiIndex("other");
    HttpResponse response = route(request, api, metricsApi);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    log_.write(request.method, request.path, api, response.status, static_cast<long long>(micros));
    metrics_.countAnswer(metricsApi, response.status, micros);
    return response;
}

HttpResponse GameServer::route(const HttpRequest& request, std::string& api, size_t& metricsApi) const {
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (request.method == "POST" && request.path == "/vonaro/vonaro_api.php") {
        ApiAnswer answer = api_.handle(request.body, serverBase(request), request.peer);
        api = answer.api;
        metricsApi = Metrics::apiIndex(api);
        if (answer.storageFailed) metrics_.countStorageFailure();
        HttpResponse response;
        response.status = answer.status;
        response.body = std::move(answer.body);
        if (answer.retryAfterSeconds > 0) response.headers.emplace_back("Retry-After", std::to_string(answer.retryAfterSeconds));
        return response;
    }
    if (get && request.path.compare(0, kResources.size(), kResources) == 0) {
        metricsApi = Metrics::apiIndex("resource");
        return resources_.serve(request.path.substr(kResources.size()), request.header("range"));
    }
    if (get && request.path == "/vonaro/avatar") {
        metricsApi = Metrics::apiIndex("avatar");
        return avatar(request);
    }
    if (get && WebPages::handles(request.path)) {
        metricsApi = Metrics::apiIndex("page");
        bool storageFailed = false;
        HttpResponse page = pages_.serve(request, storageFailed);
        if (storageFailed) metrics_.countStorageFailure();
        return page;
    }
    if (get && request.path == "/healthz") {
        metricsApi = Metrics::apiIndex("healthz");
        return HttpResponse::text(200, "ok");
    }
    return HttpResponse::text(404, "not found");
}

HttpResponse GameServer::metricsPage(const HttpRequest& request) const {
    if ((request.method != "GET" && request.method != "HEAD") || request.path != "/metrics") {
        return HttpResponse::text(404, "not found");
    }
    HttpResponse response;
    response.body = metrics_.render();
    response.contentType = "text/plain; version=0.0.4; charset=utf-8";
    return response;
}

HttpResponse GameServer::avatar(const HttpRequest& request) const {
    const auto query = FormDecoder::decode(request.query);
    const auto id = query.fields ? query.fields->find("id") : std::nullopt;
    const std::string idText(id.value_or(""));
    const bool digits = !idText.empty() && idText.size() <= 15 && idText.find_first_not_of("0123456789") == std::string::npos;
    const long long value = digits ? std::stoll(idText) : 0;
    if (value < 1) return HttpResponse::text(404, "not found: no avatar of that id");
    if (!storage_.player(value, 0)) return HttpResponse::text(404, "not found: no player " + idText);
    Picture picture = AvatarPainter::paint(value);
    HttpResponse response;
    response.contentType = picture.mimeType;
    response.body = std::move(picture.bytes);
    return response;
}

int GameServer::bind(const std::string& host, int port) {
    const int bound = http_.bind(host, port);
    if (bound > 0) boundAddress_ = host + ":" + std::to_string(bound);
    return bound > 0 ? bound : -1;
}

int GameServer::bindMetrics(const std::string& host, int port) {
    HttpServer::Settings settings;
    settings.threads = 1;
    settings.maxConnections = kMetricsConnections;
    metricsHttp_ = std::make_unique<HttpServer>(
        settings, [this](const HttpRequest& request) { return metricsPage(request); },
        [](const HttpRequest&, const HttpResponse&) {});
    const int bound = metricsHttp_->bind(host, port);
    return bound > 0 ? bound : -1;
}

bool GameServer::run() {
    if (metricsHttp_ != nullptr) metricsThread_ = std::thread([this] { metricsHttp_->run(); });
    const bool served = http_.run();
    if (metricsHttp_ != nullptr) metricsHttp_->stop();
    if (metricsThread_.joinable()) metricsThread_.join();
    return served;
}

void GameServer::stop() {
    http_.stop();
    if (metricsHttp_ != nullptr) metricsHttp_->stop();
}

}  // namespace vonaro::server
