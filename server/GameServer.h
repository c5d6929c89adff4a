#pragma once
// The HTTP face of the server: routes and the request log over the transport, one storage
// and one catalogue that it borrows. bind() takes the port; run() serves until stop().
//
//   POST /vonaro/vonaro_api.php       the API (ApiHandler)
//   GET|HEAD /vonaro/resources/NAME   song files with byte ranges (ResourceHandler)
//   GET /vonaro/avatar?id=ID          a player's picture (AvatarPainter)
//   GET /healthz                      "ok"
//   GET /board, /players/ID, /songs/ID the web leaderboard (WebPages)
// and, only on the metrics address when one is bound (never on the public port):
//   GET /metrics                      the Metrics registry in the Prometheus text format

#include <memory>
#include <string>
#include <thread>

#include "ApiHandler.h"
#include "HttpServer.h"
#include "Metrics.h"
#include "RequestLog.h"
#include "ResourceHandler.h"
#include "WebPages.h"

namespace vonaro::server {

class GameServer {
public:
    // Room for a grade with its replay (at most 256 KiB of text) besides its other fields.
    static constexpr size_t kMaxBodyBytes = 320 * 1024;
    // Connections the metrics address holds at once (scrapers; more are answered 503).
    static constexpr size_t kMetricsConnections = 16;

    // `transport` gives threads, deadlines and the connection limit; the body limit is
    // kMaxBodyBytes whatever it says. `log` chooses which answers the request log writes.
    // Every answer is counted in `metrics`; `pages` makes the web leaderboard. Both must
    // outlive the server.
    GameServer(ApiHandler& api, const ResourceHandler& resources, Storage& storage, HttpServer::Settings transport,
               RequestLog::Settings log, Metrics& metrics, const WebPages& pages);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and listens; the port taken (the free one chosen for port 0), or -1 on failure.
    int bind(const std::string& host, int port);
    // Binds the metrics address (its own listener and thread, started by run()); the port
    // taken, or -1 on failure.
    int bindMetrics(const std::string& host, int port);
    // Accepts and answers requests until stop(); false when serving failed.
    bool run();
    // Makes run() return; safe from any thread.
    void stop();

private:
    HttpResponse handle(const HttpRequest& request) const;
    // The answer; `api` is set for the request log, `metricsApi` to the Metrics::kApis index.
    HttpResponse route(const HttpRequest& request, std::string& api, size_t& metricsApi) const;
    HttpResponse metricsPage(const HttpRequest& request) const;
    HttpResponse avatar(const HttpRequest& request) const;
    // "http://HOST" (or "https://" when a TLS proxy says so: X-Forwarded-Proto: https), HOST
    // the request's Host header when it is a plain host and port, else the bound address.
    std::string serverBase(const HttpRequest& request) const;

    ApiHandler& api_;
    const ResourceHandler& resources_;
    Storage& storage_;
    Metrics& metrics_;
    const WebPages& pages_;
    mutable RequestLog log_;  // thread safe; before http_, whose threads write to it until they stop
    HttpServer http_;
    std::string boundAddress_;  // "HOST:PORT" after bind
    std::unique_ptr<HttpServer> metricsHttp_;  // after bindMetrics
    std::thread metricsThread_;                // runs metricsHttp_ during run()
};

}  // namespace vonaro::server
