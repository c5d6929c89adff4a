#include "TicketBook.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace vonaro::server {
namespace {

void fillRandom(void* out, size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw std::runtime_error("the OS's random source failed");
        bytes += got;
        size -= static_cast<size_t>(got);
    }
}

std::string randomId() {
    unsigned char bytes[16];
    fillRandom(bytes, sizeof bytes);
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes) {
        id.push_back(kHex[b >> 4]);
        id.push_back(kHex[b & 15]);
    }
    return id;
}

}  // namespace

TicketBook::TicketBook(Settings settings, Clock clock) : settings_(settings), clock_(std::move(clock)) {}

GameTicket TicketBook::issue(int64_t playerId, const std::string& songId) {
    GameTicket ticket;
    ticket.id = randomId();
    ticket.playerId = playerId;
    ticket.songId = songId;
    fillRandom(ticket.seed.data(), sizeof ticket.seed);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = clock_();
    dropExpired(now);
    entries_[ticket.id] = Entry{ticket, now, false, false};
    byPlayer_[playerId].push_back(ticket.id);
    keepPlayerBound(playerId);
    return ticket;
}

void TicketBook::erase(const std::string& id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    const int64_t playerId = found->second.ticket.playerId;
    entries_.erase(found);
    auto& ids = byPlayer_[playerId];
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    if (ids.empty()) byPlayer_.erase(playerId);
}

void TicketBook::dropExpired(std::chrono::steady_clock::time_point now) {
    // A sweep of the whole book at most once every tenth of a lifetime.
    if (now - lastSweep_ < settings_.lifetime / 10) return;
    lastSweep_ = now;
    std::vector<std::string> expired;
    for (const auto& [id, entry] : entries_)
        if (!entry.claimed && now - entry.issued >= settings_.lifetime) expired.push_back(id);
    for (const std::string& id : expired) erase(id);
}

// A player keeps at most perPlayer unspent tickets and as many spent ones (kept to name a
// reused ticket); the oldest beyond that go.
void TicketBook::keepPlayerBound(int64_t playerId) {
    const std::deque<std::string> ids = byPlayer_[playerId];
    size_t open = 0, spent = 0;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const Entry& entry = entries_.at(*id);
        size_t& count = entry.spent ? spent : open;
        if (++count > settings_.perPlayer && !entry.claimed) erase(*id);
    }
}

TicketBook::State TicketBook::claim(const std::string& id, int64_t playerId, const std::string& songId,
                                    GameTicket& ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return State::Unknown;
    Entry& entry = found->second;
    if (entry.ticket.playerId != playerId) return State::Foreign;
    if (entry.ticket.songId != songId) return State::OtherSong;
    if (entry.spent) return State::Spent;
    if (entry.claimed) return State::InCheck;
    if (clock_() - entry.issued >= settings_.lifetime) return State::Expired;
    if (checking_.count(playerId) != 0) return State::PlayerBusy;
    entry.claimed = true;
    checking_.insert(playerId);
    ticket = entry.ticket;
    return State::Open;
}

void TicketBook::release(const std::string& id) { unclaim(id, false); }

void TicketBook::spend(const std::string& id) { unclaim(id, true); }

void TicketBook::unclaim(const std::string& id, bool spent) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(id);
    if (found == entries_.end() || !found->second.claimed) return;
    found->second.claimed = false;
    found->second.spent = spent;
    checking_.erase(found->second.ticket.playerId);
}

std::pair<int, std::string> TicketBook::refusal(State state) {
    switch (state) {
    case State::Open: break;
    case State::Unknown: return {409, "field ticket names no game ticket of this server (unknown, or the server restarted)"};
    case State::Spent: return {409, "the game ticket was used already: a replay counts once"};
    case State::InCheck: return {409, "a grade with this game ticket is being checked"};
    case State::PlayerBusy: return {429, "another grade of this player is being checked; send this one again later"};
    case State::Expired: return {410, "the game ticket has expired"};
    case State::Foreign: return {403, "the game ticket is another player's"};
    case State::OtherSong: return {400, "the game ticket is for another song"};
    }
    return {200, {}};
}

}  // namespace vonaro::server
