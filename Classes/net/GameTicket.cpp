#include "net/GameTicket.h"

namespace {

constexpr size_t kIdDigits = 32;
constexpr size_t kSeedDigits = 12;
constexpr size_t kWordDigits = 4;

bool hexDigits(const std::string& text, size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::optional<GameTicket> GameTicket::fromRow(const std::vector<std::string>& row) {
    if (row.size() < 2 || !hexDigits(row[0], kIdDigits) || !hexDigits(row[1], kSeedDigits)) return std::nullopt;
    GameTicket ticket;
    ticket.id = row[0];
    for (size_t i = 0; i < ticket.seed.size(); ++i)
        ticket.seed[i] = static_cast<uint16_t>(std::stoul(row[1].substr(i * kWordDigits, kWordDigits), nullptr, 16));
    return ticket;
}
