#pragma once
// The server's settings: command line first, then environment variables, then defaults.
//
//   --listen HOST:PORT   VONARO_SERVER_LISTEN    default 127.0.0.1:8080 (PORT 0: any free port)
//   --data-dir DIR       VONARO_SERVER_DATA_DIR  default $XDG_DATA_HOME/vonaro-server
//                                                (~/.local/share/vonaro-server)
//   --content DIR        VONARO_SERVER_CONTENT   default the content folder of the build
//   --db URL             VONARO_SERVER_DB        default sqlite:DATA_DIR/vonaro.sqlite3, or
//                                                postgresql://... (a libpq connection address)
//   --threads N          VONARO_SERVER_THREADS   default 16 (requests answered at once)
//   --request-timeout S  VONARO_SERVER_REQUEST_TIMEOUT  default 10: a request's headers and body
//                                                must arrive within S seconds of its first byte;
//                                                an answer must keep moving to the client
//   --idle-timeout S     VONARO_SERVER_IDLE_TIMEOUT     default 5: an idle keep-alive connection
//                                                is closed after S seconds
//   --max-connections N  VONARO_SERVER_MAX_CONNECTIONS  default 4096: open connections past N
//                                                are answered 503 and closed
//   --game-resources DIR VONARO_SERVER_GAME_RESOURCES  default the game's Resources of the build
//                                                (the play screen's pictures, for replay checks)
//   --log-level L        VONARO_SERVER_LOG_LEVEL  default requests: off, errors (status 500 and
//                                                over), refusals (400 and over) or requests (all)
//   --log-sample N       VONARO_SERVER_LOG_SAMPLE default 1: at level requests, one in N of the
//                                                answers under 400 is written
//   --game-ticket-lifetime S  VONARO_SERVER_GAME_TICKET_LIFETIME  default 3600: an unused game
//                                                ticket expires S seconds after it was issued
//   --game-tickets-per-player N  VONARO_SERVER_GAME_TICKETS_PER_PLAYER  default 8 open tickets
//   --replay-checkers N  VONARO_SERVER_REPLAY_CHECKERS  default the cores this process may use:
//                                                replay checker processes
//   --replay-queue N     VONARO_SERVER_REPLAY_QUEUE     default 4: grades waiting for a checker;
//                                                more are answered 503 with Retry-After
//   --no-require-replay  grades without a replay and a game ticket are saved (a private server);
//                        by default they are refused (--require-replay, the default, is accepted)
//   --allow-autoplay     the built-in player's replays are ranked (default: refused)
//   --host-key HEX       VONARO_SERVER_HOST_KEY  the host platform's Ed25519 public key (64 hex
//                                                digits); none: first-come mode
//   --assertion-max-age S  VONARO_SERVER_ASSERTION_MAX_AGE  default 300: older host assertions
//                                                are refused
//   --address-registrations N, --player-registrations N, --address-writes N, --player-writes N
//                        (VONARO_SERVER_ADDRESS_REGISTRATIONS, ...) rate limits per minute
//                        (0: none); defaults in IdentitySettings and docs/limits.md
//   --metrics-listen HOST:PORT  VONARO_SERVER_METRICS_LISTEN  default off: GET /metrics there
//   --help, --version    print the usage or the version and exit

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AnswerCache.h"
#include "RequestLog.h"
#include "IdentitySettings.h"

namespace vonaro::server {

struct ParsedOptions;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string dataDir;
    std::string contentDir;
    std::string databasePath;        // the SQLite file named by --db or the default
    std::string postgresConnection;  // set instead when --db names a PostgreSQL database
    size_t threads = 16;
    int requestTimeoutMs = 10000;
    int idleTimeoutMs = 5000;
    size_t maxConnections = 4096;
    std::string gameResources;  // empty: the build's
    std::string replayChecker;  // the checker program; empty: vonaro-replay-checker beside the server
    bool requireReplay = true;
    bool allowAutoplay = false;
    int gameTicketLifetimeSeconds = 3600;
    size_t gameTicketsPerPlayer = 8;
    size_t replayCheckers = 0;  // 0: the cores this process may use
    size_t replayQueue = 4;
    LogLevel logLevel = LogLevel::Requests;
    unsigned logSample = 1;
    size_t answerCacheMiB = AnswerCache::kDefaultMaxBytes / (1024 * 1024);  // 0: no answer kept
    IdentitySettings identity;
    std::string metricsHost;  // empty: no metrics address
    int metricsPort = 0;
    bool help = false;
    bool version = false;

    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // `builtInContent` is the content folder of the build.
    static ParsedOptions parse(const std::vector<std::string>& args, const Environment& environment,
                        const std::string& builtInContent);
    static std::string usage();
};

struct ParsedOptions {
    std::optional<ServerOptions> options;
    std::string error;  // one line, set when options is empty
};

}  // namespace vonaro::server
