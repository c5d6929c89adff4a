#pragma once
// A PostgreSQL server of the test's own: initdb into a temporary folder, then pg_ctl start
// on a free port of 127.0.0.1 (its socket in the same folder), trusting local connections.
// Run as root, the server's programs run as the unprivileged `postgres` user that the
// Debian package creates (initdb refuses root). The server is stopped and its folder
// removed when the object goes.

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace servertest {

class PostgresCluster {
public:
    // Where initdb and pg_ctl are; empty when PostgreSQL's server programs are not installed.
    static std::string binDir();

    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // True once the server answers; otherwise error() says why.
    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    // The libpq address of the cluster's database for --db.
    [[nodiscard]] std::string url() const;

    // Stops the server at once (no shutdown checkpoint, as a crash would) / starts it again
    // on the same port; both wait until done. False on failure (see error()).
    bool stop();
    bool start();

private:
    bool run(const std::vector<std::string>& command);

    TempFolder folder_;
    std::string bin_;
    int port_ = 0;
    bool running_ = false;
    std::string error_;
};

}  // namespace servertest
