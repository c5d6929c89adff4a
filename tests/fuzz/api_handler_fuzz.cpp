// The API calls: any form body goes to the API handler over a scratch SQLite database and
// the server's shipped content, as a request thread would send it. Whatever the body, the
// handler answers without a crash or an exception and never with a server failure (5xx):
// a bad field is the client's fault and is refused with a 4xx and a reason. The database
// keeps what earlier inputs wrote, so later calls meet registered players and grades.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ApiHandler.h"
#include "SongCatalogue.h"
#include "SqliteStorage.h"

namespace {

using namespace vonaro::server;

constexpr int64_t kFixedDay = 20000;

struct Server {
    SongCatalogue catalogue;
    std::unique_ptr<SqliteStorage> storage;
    std::unique_ptr<ApiHandler> api;
};

SongCatalogue shippedCatalogue() {
    std::string error;
    auto catalogue = SongCatalogue::load(VONARO_SERVER_CONTENT_DIR, error);
    if (!catalogue) std::abort();
    return std::move(*catalogue);
}

Server& server() {
    static Server* made = [] {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / ("api-fuzz-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto* s = new Server{shippedCatalogue(), nullptr, nullptr};
        s->storage = std::make_unique<SqliteStorage>((folder / "vonaro.sqlite3").string(), 2);
        s->api = std::make_unique<ApiHandler>(*s->storage, s->catalogue, [] { return kFixedDay; });
        return s;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const ApiAnswer answer = server().api->handle(body, "http://127.0.0.1:8080");
    if (answer.status != 200 && (answer.status < 400 || answer.status >= 500)) std::abort();
    if (answer.status != 200 && (answer.body.empty() || answer.body.back() != '\n')) std::abort();
    return 0;
}
