#pragma once
// The HTTP face of the server: routes, limits and the request log, over one storage and
// one catalogue that it borrows. bind() takes the port; run() serves until stop().
//
//   POST /vonaro/vonaro_api.php       the API (ApiHandler)
//   GET|HEAD /vonaro/resources/NAME   song files with byte ranges (ResourceHandler)
//   GET /vonaro/avatar?id=ID          a player's picture (AvatarPainter)
//   GET /healthz                      "ok"

#include <memory>
#include <string>

#include "ApiHandler.h"
#include "ResourceHandler.h"

namespace httplib {
class Server;
}

namespace vonaro::server {

class GameServer {
public:
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    GameServer(ApiHandler& api, const ResourceHandler& resources, Storage& storage, size_t threads);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and listens; the port taken (the free one chosen for port 0), or -1 on failure.
    int bind(const std::string& host, int port);
    // Accepts and answers requests until stop(); false when serving failed.
    bool run();
    // Makes run() return; safe from any thread.
    void stop();

private:
    void route();
    std::string serverBase(const std::string& hostHeader) const;

    ApiHandler& api_;
    const ResourceHandler& resources_;
    Storage& storage_;
    std::unique_ptr<httplib::Server> http_;
    std::string boundAddress_;  // "HOST:PORT" after bind
};

}  // namespace vonaro::server
