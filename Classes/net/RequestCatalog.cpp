#include "net/RequestCatalog.h"

#include "net/FormText.h"
#include "net/HttpApi.h"
#include "net/PlayerKeyStore.h"
#include "net/RequestBean.h"

namespace {

void prepare(HttpApi api, const FormText& form) { RequestBean::shareBean()->set(api, form.text()); }

// A call of the player's own: the form with the player's key behind its fields.
void prepareOwn(HttpApi api, FormText form) {
    if (!PlayerKeyStore::current().empty()) form.field("key", PlayerKeyStore::current());
    prepare(api, form);
}

}  // namespace

void RequestCatalog::prepareProbe() { prepare(HttpApi::Probe, FormText("A")); }

void RequestCatalog::prepareSysData() { prepare(HttpApi::SysData, FormText("HTTP_GET_SYS_DATA")); }

void RequestCatalog::prepareUserId(long long qexUid, const std::string& nickname, const std::string& avatarUrl,
                                   long long qexCoin, const std::string& key, const std::string& assertion) {
    FormText form("HTTP_GET_UID");
    form.field("qex_uid", qexUid).field("nickname", nickname).field("avatar_url", avatarUrl).field("qex_coin", qexCoin);
    if (!key.empty()) form.field("key", key);
    if (!assertion.empty()) form.field("assertion", assertion);
    prepare(HttpApi::UserId, form);
}

void RequestCatalog::prepareUserInfo(const std::string& uid) {
    prepareOwn(HttpApi::UserInfo, FormText("HTTP_GET_USER_INFO").field("uid", uid));
}

void RequestCatalog::prepareTodayRank() {
    prepare(HttpApi::TodayRank, FormText("HTTP_GET_RANK").field("colName", "today_score"));
}

void RequestCatalog::prepareTotalRank() {
    prepare(HttpApi::TotalRank, FormText("HTTP_GET_RANK").field("colName", "total_score"));
}

void RequestCatalog::prepareUserSongs(const std::string& uid) {
    prepareOwn(HttpApi::UserSongs, FormText("HTTP_QUERY_USER_SONGS").field("uid", uid));
}

void RequestCatalog::prepareFriendList(const std::string& friendIds) {
    prepare(HttpApi::FriendList, FormText("HTTP_GET_FRIEND_LIST").field("friend_ids", friendIds));
}

void RequestCatalog::prepareFriendListFirstPage(const std::string& friendIds) {
    prepare(HttpApi::FriendList,
            FormText("HTTP_GET_FRIEND_LIST").field("friend_ids", friendIds).field("page", 1).field("page_size", 2));
}

void RequestCatalog::prepareRecommandList(const std::string& friendIds) {
    prepare(HttpApi::RecommandList, FormText("HTTP_GET_RECOMMAND_LIST").field("friend_ids", friendIds));
}

void RequestCatalog::prepareFriendInfo(const std::string& uid) {
    prepare(HttpApi::FriendInfo, FormText("HTTP_GET_FRIEND_INFO").field("uid", uid));
}

void RequestCatalog::prepareBestReplay(const std::string& uid, const std::string& songId) {
    prepare(HttpApi::BestReplay, FormText("HTTP_GET_BEST_REPLAY").field("uid", uid).field("song_id", songId));
}

void RequestCatalog::prepareGameTicket(const std::string& uid, const std::string& songId) {
    prepareOwn(HttpApi::GameTicket, FormText("HTTP_GET_GAME_TICKET").field("uid", uid).field("song_id", songId));
}

void RequestCatalog::prepareSaveGrade(const Grade& grade) {
    FormText form("HTTP_SAVE_GAME_GRADE");
    form.field("uid", grade.uid)
        .field("song_id", grade.songId)
        .field("max_score", grade.maxScore)
        .field("max_combo", grade.maxCombo)
        .field("min_miss", grade.minMiss)
        .field("medal_grade", grade.medalGrade)
        .field("medal_combo", grade.medalCombo)
        .field("medal_hit", grade.medalHit);
    if (!grade.replay.empty()) form.field("replay", grade.replay);
    if (!grade.ticket.empty()) form.field("ticket", grade.ticket);
    prepareOwn(HttpApi::SaveGrade, form);
}
