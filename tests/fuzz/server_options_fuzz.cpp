// The game server's command line and environment: arguments (the input cut at NUL bytes;
// an argument "VONARO_SERVER_X=value" sets that environment variable instead) parse into
// settings within their bounds, naming one database, or are refused with a one-line message.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzArguments.h"
#include "ServerOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vonaro::server::ServerOptions;
    const FuzzArguments input("vonaro-server", data, size);
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    for (size_t i = 1; i < input.strings().size(); ++i) {
        const std::string& arg = input.strings()[i];
        const size_t equals = arg.find('=');
        if (arg.rfind("VONARO_SERVER_", 0) == 0 && equals != std::string::npos) {
            environment[arg.substr(0, equals)] = arg.substr(equals + 1);
        } else {
            args.push_back(arg);
        }
    }
    const auto lookup = [&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    };
    const auto parsed = ServerOptions::parse(args, lookup, "/content");
    if (parsed.options.has_value() == !parsed.error.empty()) std::abort();
    // The message is one line, unless it echoes an argument that holds a line break itself.
    const bool brokenArgument = std::any_of(input.strings().begin(), input.strings().end(),
                                            [](const std::string& arg) { return arg.find('\n') != std::string::npos; });
    if (!brokenArgument && parsed.error.find('\n') != std::string::npos) std::abort();
    if (!parsed.options) return 0;
    const ServerOptions& options = *parsed.options;
    if (options.port < 0 || options.port > 65535 || options.threads < 1 || options.maxConnections < 1 ||
        options.requestTimeoutMs < 10 || options.idleTimeoutMs < 10)
        std::abort();
    if (options.help || options.version) return 0;  // said before anything else is read
    if (options.databasePath.empty() == options.postgresConnection.empty() || options.dataDir.empty() ||
        options.contentDir.empty())
        std::abort();
    return 0;
}
