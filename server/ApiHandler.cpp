#include "ApiHandler.h"

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "AnswerCache.h"
#include "AnswerWriter.h"
#include "RankOrder.h"
#include "RequestWait.h"
#include "ReplayVerifier.h"
#include "SongCatalogue.h"
#include "Storage.h"
#include "SystemTexts.h"
#include "TicketBook.h"

namespace vonaro::server {

namespace {

constexpr int64_t kInt32Min = -2147483648LL;
constexpr int64_t kInt32Max = 2147483647LL;
constexpr int64_t kIdMax = 1LL << 53;

// The field as sent, or a refusal when it is missing.
std::string_view required(const FormFields& fields, std::string_view name) {
    const auto value = fields.find(name);
    if (!value) throw ApiHandler::Refusal{400, "missing field " + std::string(name)};
    return *value;
}

// A decimal integer in [low, high]; anything else is refused, naming the field.
int64_t integer(std::string_view name, std::string_view text, int64_t low, int64_t high) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    bool valid = i < text.size() && text.size() - i <= 18;
    int64_t value = 0;
    for (; valid && i < text.size(); ++i) {
        valid = text[i] >= '0' && text[i] <= '9';
        value = value * 10 + (text[i] - '0');
    }
    if (!valid) throw ApiHandler::Refusal{400, "field " + std::string(name) + " is not a whole number"};
    if (text[0] == '-') value = -value;
    if (value < low || value > high) {
        throw ApiHandler::Refusal{400, "field " + std::string(name) + " is out of range (" + std::to_string(low) +
                                           " to " + std::to_string(high) + ")"};
    }
    return value;
}

int64_t requiredInteger(const FormFields& fields, std::string_view name, int64_t low, int64_t high) {
    return integer(name, required(fields, name), low, high);
}

// A "|"-joined list of host ids; an empty text is an empty list.
std::vector<int64_t> hostIdList(const FormFields& fields) {
    const std::string_view text = required(fields, "friend_ids");
    std::vector<int64_t> ids;
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        size_t end = text.find('|', start);
        if (end == std::string_view::npos) end = text.size();
        ids.push_back(integer("friend_ids", text.substr(start, end - start), kInt32Min, kInt32Max));
        if (ids.size() > ApiHandler::kMaxFriendIds) {
            throw ApiHandler::Refusal{400, "field friend_ids holds more than " +
                                               std::to_string(ApiHandler::kMaxFriendIds) + " ids"};
        }
        start = end + 1;
    }
    return ids;
}

// A grade refused at a limit (413 bounds, 429 one check a player, 503 no checker free) is
// logged with its player, at most once a second for each of the three: they come in floods,
// and a request thread must not wait on the output.
void logLimit(int64_t playerId, int status, const std::string& reason) {
    static std::atomic<int64_t> lastLine[3] = {};
    const int slot = status == 413 ? 0 : status == 429 ? 1 : status == 503 ? 2 : -1;
    if (slot < 0) return;
    const int64_t now = std::time(nullptr);
    int64_t last = lastLine[slot].load();
    if (last == now || !lastLine[slot].compare_exchange_strong(last, now)) return;
    std::fprintf(stderr, "vonaro-server: grade of uid %lld refused (%d): %s\n", static_cast<long long>(playerId), status,
                 reason.c_str());
}

// The reads whose answers may be kept, and whether an answer holds today's score (then it is
// kept for the day it was built on).
struct CachedRead {
    std::string_view api;
    bool byDay;
};
constexpr CachedRead kCachedReads[] = {
    {"HTTP_GET_USER_INFO", true},      {"HTTP_GET_RANK", true},          {"HTTP_QUERY_USER_SONGS", false},
    {"HTTP_GET_FRIEND_LIST", true},    {"HTTP_GET_RECOMMAND_LIST", true}, {"HTTP_GET_FRIEND_INFO", false},
    {"HTTP_GET_BEST_REPLAY", false},
};

const CachedRead* cachedRead(std::string_view api) {
    for (const CachedRead& read : kCachedReads) {
        if (read.api == api) return &read;
    }
    return nullptr;
}

ApiAnswer answer(std::string body, std::string api = {}) {
    return ApiAnswer{200, std::move(body), std::move(api), 0};
}

// The calls that write, each taking a token of its address's write limit.
bool writes(std::string_view api) {
    return api == "HTTP_SAVE_GAME_GRADE" || api == "HTTP_GET_GAME_TICKET";
}

// An address other players' games fetch: http or https, a host name or address (no user
// name or password), then an optional port and path; no spaces or backslashes anywhere.
bool plainWebAddress(std::string_view address) {
    size_t start = 0;
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (address.substr(0, scheme.size()) == scheme) start = scheme.size();
    }
    if (start == 0) return false;
    const size_t hostEnd = std::min(address.find_first_of("/?", start), address.size());
    const std::string_view authority = address.substr(start, hostEnd - start);
    if (authority.empty() || authority.front() == ':') return false;
    for (const char c : authority) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == ':' || c == '[' || c == ']';
        if (!allowed) return false;
    }
    return address.find_first_of(" \\") == std::string_view::npos;
}

std::string avatarAddress(const Player& player, const std::string& serverBase) {
    if (!player.avatarUrl.empty()) return player.avatarUrl;
    return serverBase + "/vonaro/avatar?id=" + std::to_string(player.id);
}

// A friend row: game id, host id, nickname, avatar address, total score, today's score.
void friendRows(AnswerWriter& writer, const std::vector<Player>& players, const std::string& serverBase) {
    for (const Player& p : players) {
        writer.record().field(p.id).field(p.hostId).field(p.nickname).field(avatarAddress(p, serverBase));
        writer.field(p.totalScore).field(p.todayScore);
    }
}

}  // namespace

ApiHandler::ApiHandler(Storage& storage, const SongCatalogue& catalogue, DayClock today)
    : storage_(storage),
      catalogue_(catalogue),
      today_(std::move(today)),
      gate_(std::make_unique<PlayerGate>(storage_, IdentitySettings{})) {
    cacheAnswers(AnswerCache::kDefaultMaxBytes);
}

void ApiHandler::cacheAnswers(size_t maxBytes) {
    answers_.reset();
    if (maxBytes > 0 && storage_.writeGeneration()) answers_ = std::make_unique<AnswerCache>(maxBytes);
}

void ApiHandler::guardIdentities(const IdentitySettings& settings, PlayerGate::WallClock wallClock,
                                 const RateLimiter::Clock& limiterClock) {
    gate_ = std::make_unique<PlayerGate>(storage_, settings, std::move(wallClock), limiterClock);
}

int64_t ApiHandler::requirePlayer(const FormFields& fields, PlayerGate::Access access) const {
    const int64_t uid = requiredInteger(fields, "uid", 1, kIdMax);
    return gate_->requirePlayer(uid, fields.find("key"), access);
}

void ApiHandler::checkReplays(ReplayVerifier& verifier, TicketBook& tickets, bool requireReplay) {
    verifier_ = &verifier;
    tickets_ = &tickets;
    requireReplay_ = requireReplay;
}

int64_t ApiHandler::localDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Days from the civil date (proleptic Gregorian), so the day turns at local midnight.
    const int64_t year = local.tm_year + 1900 - (local.tm_mon < 2 ? 1 : 0);
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t month = local.tm_mon + 1;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + local.tm_mday - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

ApiAnswer ApiHandler::handle(std::string_view formBody, const std::string& serverBase, const std::string& peer) const {
    // The generation and the day are read before the answer is built: an answer tagged with
    // them was built from data at least that new.
    const bool mayBeKept = answers_ && formBody.size() <= AnswerCache::kMaxKeyBytes;
    const std::optional<uint64_t> generation = mayBeKept ? storage_.writeGeneration() : std::nullopt;
    if (!generation) return answerOf(formBody, serverBase, peer);
    const std::string key = AnswerCache::key(formBody, serverBase);
    if (auto kept = answers_->find(key, *generation, today_)) return answer(std::move(kept->body), std::move(kept->api));
    const int64_t day = today_();
    ApiAnswer result = answerOf(formBody, serverBase, peer);
    const CachedRead* read = result.status == 200 ? cachedRead(result.api) : nullptr;
    if (read != nullptr) {
        answers_->keep(key, *generation, read->byDay ? std::optional<int64_t>(day) : std::nullopt,
                       AnswerCache::Answer{result.api, result.body});
    }
    return result;
}

ApiAnswer ApiHandler::answerOf(std::string_view formBody, const std::string& serverBase, const std::string& peer) const {
    const FormDecoder::Result decoded = FormDecoder::decode(formBody);
    if (!decoded.fields) return ApiAnswer{400, decoded.error + "\n", {}, 0};
    const FormFields& fields = *decoded.fields;
    const auto api = fields.find("api");
    const std::string apiName = api ? AnswerWriter::cleanText(api->substr(0, 40)) : std::string();
    try {
        std::unordered_set<std::string_view> names;
        for (const auto& pair : fields.pairs()) {
            if (!names.insert(pair.first).second) {
                throw Refusal{400, "field " + AnswerWriter::cleanText(pair.first.substr(0, 40)) + " given twice"};
            }
        }
        if (!api) throw Refusal{400, "missing field api"};
        if (writes(*api)) gate_->limitWrites(peer);
        ApiAnswer result = dispatch(std::string(*api), fields, serverBase, peer);
        result.api = apiName;
        return result;
    } catch (const Refusal& refusal) {
        return ApiAnswer{refusal.status, refusal.reason + "\n", apiName, refusal.retryAfterSeconds};
    } catch (const StorageError& error) {
        // The database's own words may name tables, hosts or users: they go to the log only.
        std::fprintf(stderr, "vonaro-server: storage failure: %s\n", AnswerWriter::cleanText(error.what()).c_str());
        return ApiAnswer{500, "storage failure: the request could not be completed; try again\n", apiName, 0, true};
    }
}

ApiAnswer ApiHandler::dispatch(const std::string& api, const FormFields& fields, const std::string& serverBase,
                               const std::string& peer) const {
    if (api == "A") return answer(AnswerWriter::probe());
    if (api == "HTTP_GET_SYS_DATA") {
        AnswerWriter writer;
        const auto& texts = SystemTexts::all();
        for (size_t i = 0; i < texts.size(); ++i) writer.record().field(static_cast<int64_t>(i)).field(texts[i]);
        return answer(std::move(writer).finish());
    }
    if (api == "HTTP_GET_UID") return registerPlayer(fields, peer);
    if (api == "HTTP_GET_USER_INFO") return userInfo(fields, serverBase);
    if (api == "HTTP_GET_RANK") return rank(fields);
    if (api == "HTTP_QUERY_USER_SONGS") return userSongs(fields);
    if (api == "HTTP_GET_FRIEND_LIST") return friendList(fields, serverBase);
    if (api == "HTTP_GET_RECOMMAND_LIST") return recommendations(fields, serverBase);
    if (api == "HTTP_GET_FRIEND_INFO") return friendSongs(fields);
    if (api == "HTTP_SAVE_GAME_GRADE") return saveGrade(fields);
    if (api == "HTTP_GET_BEST_REPLAY") return bestReplay(fields);
    if (api == "HTTP_GET_GAME_TICKET") return gameTicket(fields);
    throw Refusal{400, "unknown api " + AnswerWriter::cleanText(api.substr(0, 40))};
}

ApiAnswer ApiHandler::registerPlayer(const FormFields& fields, const std::string& peer) const {
    Registration registration;
    registration.hostId = requiredInteger(fields, "qex_uid", kInt32Min, kInt32Max);
    registration.coin = requiredInteger(fields, "qex_coin", kInt32Min, kInt32Max);
    const std::string_view nickname = required(fields, "nickname");
    const std::string_view avatar = required(fields, "avatar_url");
    if (nickname.size() > kMaxNicknameBytes || !AnswerWriter::validUtf8(nickname)) {
        throw Refusal{400, "field nickname is not UTF-8 text of at most " + std::to_string(kMaxNicknameBytes) + " bytes"};
    }
    // Other players' games fetch this address: only a plain http or https address, nothing a
    // transfer library would read from their own disk (file:), with credentials or elsewhere.
    const bool web = avatar.empty() || plainWebAddress(avatar);
    if (!web || avatar.size() > kMaxAvatarBytes || AnswerWriter::cleanText(avatar) != avatar || !AnswerWriter::validUtf8(avatar)) {
        throw Refusal{400, "field avatar_url must be empty or a plain http(s) address of at most " +
                               std::to_string(kMaxAvatarBytes) + " bytes without \"#\", \"|\", spaces or control characters"};
    }
    // Separators in a nickname are replaced, not refused: the name comes from the host
    // account and the player could not change it to get in.
    registration.nickname = AnswerWriter::cleanText(nickname);
    registration.avatarUrl = std::string(avatar);
    const PlayerGate::Admission admission =
        gate_->admit(registration, fields.find("key"), fields.find("assertion"), peer);
    AnswerWriter writer;
    writer.field(admission.id);
    if (!admission.issuedKey.empty()) writer.field(admission.issuedKey);
    return answer(std::move(writer).finish());
}

ApiAnswer ApiHandler::userInfo(const FormFields& fields, const std::string& serverBase) const {
    const int64_t id = requirePlayer(fields, PlayerGate::Access::Read);
    const auto player = storage_.player(id, today_());
    if (!player) throw Refusal{404, "no player with uid " + std::to_string(id)};
    AnswerWriter writer;
    writer.field(player->id).field(player->hostId).field(player->nickname).field(player->coin);
    writer.field(player->todayScore).field(avatarAddress(*player, serverBase)).field(player->games);
    writer.field(player->songsPlayed).field(player->totalScore);
    return answer(std::move(writer).finish());
}

ApiAnswer ApiHandler::rank(const FormFields& fields) const {
    const std::string_view column = required(fields, "colName");
    if (column != "today_score" && column != "total_score") {
        throw Refusal{400, "field colName must be today_score or total_score"};
    }
    const Board board = column == "today_score" ? Board::Today : Board::Total;
    AnswerWriter writer;
    const std::vector<RankEntry> entries = storage_.top(board, today_(), kRankRows);
    const std::vector<int64_t> ranks = RankOrder::ranks(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RankEntry& entry = entries[i];
        writer.record().field(entry.playerId).field(entry.nickname).field(entry.score).field(ranks[i]);
    }
    return answer(std::move(writer).finish());
}

ApiAnswer ApiHandler::userSongs(const FormFields& fields) const {
    const int64_t id = requirePlayer(fields, PlayerGate::Access::Read);
    auto played = storage_.bests(id);
    if (!played) throw Refusal{404, "no player with uid " + std::to_string(id)};
    std::unordered_map<std::string, SongBest> bests;
    for (SongBest& best : *played) bests.emplace(best.songId, std::move(best));
    AnswerWriter writer;
    for (const Song& song : catalogue_.songs()) {
        writer.record().field(song.id).field(song.title).field(song.musicFile).field(song.dataFile).field(song.subtitle);
        const auto found = bests.find(song.id);
        if (found == bests.end()) {
            writer.field("-1").field("-1").field("-1").field("3").field("3").field("3");
        } else {
            const SongBest& b = found->second;
            writer.field(b.score).field(b.combo).field(b.misses).field(b.medalGrade).field(b.medalCombo).field(b.medalHit);
        }
        writer.field(song.kind);
    }
    return answer(std::move(writer).finish());
}

ApiAnswer ApiHandler::friendList(const FormFields& fields, const std::string& serverBase) const {
    const std::vector<int64_t> hostIds = hostIdList(fields);
    // Paging is the client's: it sends the ids of one page. page and page_size are checked
    // but never cut the answer, or friends named in the request would be lost.
    for (const char* name : {"page", "page_size"}) {
        if (const auto value = fields.find(name)) integer(name, *value, 1, kInt32Max);
    }
    AnswerWriter writer;
    friendRows(writer, storage_.playersByHostIds(hostIds, today_()), serverBase);
    return answer(std::move(writer).finish());
}

ApiAnswer ApiHandler::recommendations(const FormFields& fields, const std::string& serverBase) const {
    const std::vector<int64_t> hostIds = hostIdList(fields);
    AnswerWriter writer;
    friendRows(writer, storage_.playersNotIn(hostIds, kRecommendations, today_()), serverBase);
    return answer(std::move(writer).finish());
}

ApiAnswer ApiHandler::friendSongs(const FormFields& fields) const {
    const int64_t id = requiredInteger(fields, "uid", 1, kIdMax);
    const auto played = storage_.bests(id);
    if (!played) throw Refusal{404, "no player with uid " + std::to_string(id)};
    std::unordered_map<std::string, int64_t> scores;
    for (const SongBest& best : *played) scores.emplace(best.songId, best.score);
    AnswerWriter writer;
    for (const Song& song : catalogue_.songs()) {
        writer.record().field(song.title);
        const auto found = scores.find(song.id);
        if (found == scores.end()) {
            writer.field("-1").field("-1");
        } else {
            writer.field(found->second).field(storage_.songRank(song.id, found->second));
        }
    }
    return answer(std::move(writer).finish());
}

// The catalogue's song of field song_id, or a refusal.
const Song& ApiHandler::songOf(const FormFields& fields) const {
    const std::string_view songId = required(fields, "song_id");
    const Song* song = catalogue_.find(std::string(songId));
    if (song == nullptr) throw Refusal{404, "no song with song_id " + AnswerWriter::cleanText(songId.substr(0, 40))};
    return *song;
}

ApiAnswer ApiHandler::gameTicket(const FormFields& fields) const {
    const int64_t id = requirePlayer(fields, PlayerGate::Access::Write);
    const Song& song = songOf(fields);
    if (tickets_ == nullptr) throw Refusal{404, "this server checks no replays and issues no game tickets"};
    if (!storage_.player(id, today_())) throw Refusal{404, "no player with uid " + std::to_string(id)};
    const GameTicket ticket = tickets_->issue(id, song.id);
    char seed[13];
    std::snprintf(seed, sizeof seed, "%04x%04x%04x", ticket.seed[0], ticket.seed[1], ticket.seed[2]);
    return answer(std::move(AnswerWriter().field(ticket.id).field(seed)).finish());
}

ApiAnswer ApiHandler::saveGrade(const FormFields& fields) const {
    const int64_t id = requirePlayer(fields, PlayerGate::Access::Write);
    try {
        return saveGradeOf(id, fields);
    } catch (const Refusal& refusal) {
        logLimit(id, refusal.status, refusal.reason);
        throw;
    }
}

ApiAnswer ApiHandler::saveGradeOf(int64_t id, const FormFields& fields) const {
    const std::string songId(required(fields, "song_id"));
    const Song* song = catalogue_.find(songId);
    Grade grade;
    grade.songId = songId;
    grade.score = requiredInteger(fields, "max_score", 0, kInt32Max);
    const int64_t ceiling = song != nullptr ? song->noteCeiling : kInt32Max;
    grade.combo = requiredInteger(fields, "max_combo", 0, ceiling);
    grade.misses = requiredInteger(fields, "min_miss", 0, ceiling);
    grade.medalGrade = requiredInteger(fields, "medal_grade", 0, 3);
    grade.medalCombo = requiredInteger(fields, "medal_combo", 0, 3);
    grade.medalHit = requiredInteger(fields, "medal_hit", 0, 3);
    if (song == nullptr) throw Refusal{404, "no song with song_id " + AnswerWriter::cleanText(songId.substr(0, 40))};
    const auto ticket = fields.find("ticket");
    if (ticket && tickets_ != nullptr) {
        saveTicketGrade(id, *ticket, fields, *song, grade);
    } else {
        if (requireReplay_ && !ticket)
            throw Refusal{400, "missing field ticket: this server ranks only games played with its game ticket "
                               "(HTTP_GET_GAME_TICKET) and sent with their replay"};
        // Played again before the storage call, so no database lock is held meanwhile.
        grade.replay = checkedReplay(fields, *song, grade, std::nullopt);
        if (!storage_.saveGrade(id, grade, today_())) throw Refusal{404, "no player with uid " + std::to_string(id)};
    }
    return answer(std::move(AnswerWriter().field("1")).finish());
}

void ApiHandler::saveTicketGrade(int64_t playerId, std::string_view ticketId, const FormFields& fields,
                                 const Song& song, Grade& grade) const {
    const std::string id(ticketId);
    GameTicket ticket;
    const TicketBook::State state = tickets_->claim(id, playerId, song.id, ticket);
    if (state != TicketBook::State::Open) {
        auto [status, reason] = TicketBook::refusal(state);
        const bool busy = state == TicketBook::State::PlayerBusy;
        throw Refusal{status, std::move(reason), busy ? TicketBook::kBusyRetryAfterSeconds : 0};
    }
    bool saved = false;
    try {
        if (!fields.find("replay")) throw Refusal{400, "missing field replay: a grade with a game ticket comes with its replay"};
        grade.replay = checkedReplay(fields, song, grade, ticket.seed);
        saved = storage_.saveGrade(playerId, grade, today_());
    } catch (...) {
        tickets_->release(id);
        throw;
    }
    if (!saved) {
        tickets_->release(id);
        throw Refusal{404, "no player with uid " + std::to_string(playerId)};
    }
    tickets_->spend(id);
}

std::string ApiHandler::checkedReplay(const FormFields& fields, const Song& song, const Grade& grade,
                                      const std::optional<std::array<uint16_t, 3>>& seed) const {
    const auto replay = fields.find("replay");
    if (!replay) {
        if (requireReplay_) throw Refusal{400, "missing field replay: this server saves only grades with their replay"};
        return {};
    }
    if (verifier_ == nullptr) return {};
    const ReplayVerdict verdict = [&] {
        const RequestWait checking;  // the check runs in a checker process
        return verifier_->verify(*replay, song, grade, seed);
    }();
    if (!verdict.accepted()) throw Refusal{verdict.status, verdict.reason, verdict.retryAfterSeconds};
    return std::string(*replay);
}

ApiAnswer ApiHandler::bestReplay(const FormFields& fields) const {
    const int64_t id = requiredInteger(fields, "uid", 1, kIdMax);
    const std::string songId(required(fields, "song_id"));
    const auto kept = storage_.bestReplay(id, songId);
    if (!kept) {
        throw Refusal{404, "no replay of player " + std::to_string(id) + " on song_id " +
                               AnswerWriter::cleanText(songId.substr(0, 40))};
    }
    return answer(std::move(AnswerWriter().field(kept->score).field(kept->replay)).finish());
}

}  // namespace vonaro::server
