#pragma once
// The HTTP face of the server: routes and the request log over the transport, one storage
// and one catalogue that it borrows. bind() takes the port; run() serves until stop().
//
//   POST /vonaro/vonaro_api.php       the API (ApiHandler)
//   GET|HEAD /vonaro/resources/NAME   song files with byte ranges (ResourceHandler)
//   GET /vonaro/avatar?id=ID          a player's picture (AvatarPainter)
//   GET /healthz                      "ok"

#include <string>

#include "ApiHandler.h"
#include "HttpServer.h"
#include "RequestLog.h"
#include "ResourceHandler.h"

namespace vonaro::server {

class GameServer {
public:
    // Room for a grade with its replay (at most 256 KiB of text) besides its other fields.
    static constexpr size_t kMaxBodyBytes = 320 * 1024;

    // `transport` gives threads, deadlines and the connection limit; the body limit is
    // kMaxBodyBytes whatever it says. `log` chooses which answers the request log writes.
    GameServer(ApiHandler& api, const ResourceHandler& resources, Storage& storage, HttpServer::Settings transport,
               RequestLog::Settings log);
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and listens; the port taken (the free one chosen for port 0), or -1 on failure.
    int bind(const std::string& host, int port);
    // Accepts and answers requests until stop(); false when serving failed.
    bool run();
    // Makes run() return; safe from any thread.
    void stop();

private:
    HttpResponse handle(const HttpRequest& request) const;
    HttpResponse route(const HttpRequest& request, std::string& api) const;
    HttpResponse avatar(const HttpRequest& request) const;
    std::string serverBase(const std::string& hostHeader) const;

    ApiHandler& api_;
    const ResourceHandler& resources_;
    Storage& storage_;
    mutable RequestLog log_;  // thread safe; before http_, whose threads write to it until they stop
    HttpServer http_;
    std::string boundAddress_;  // "HOST:PORT" after bind
};

}  // namespace vonaro::server
