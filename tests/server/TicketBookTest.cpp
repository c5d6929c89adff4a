// Game tickets: a ticket is redeemed once, by its own player for its own song, before it
// expires; a player holds a bounded number and has one grade checked at a time.

#include <gtest/gtest.h>

#include <set>

#include "TicketBook.h"

namespace {

using vonaro::server::GameTicket;
using vonaro::server::TicketBook;
using State = TicketBook::State;

class TicketBookTest : public ::testing::Test {
protected:
    static constexpr size_t kPerPlayer = 3;

    TicketBook book{TicketBook::Settings{std::chrono::seconds(60), kPerPlayer}, [this] { return now; }};
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    GameTicket claimed;
};

TEST_F(TicketBookTest, ATicketIsRedeemedOnceByItsPlayerForItsSong) {
    const GameTicket ticket = book.issue(7, "3");
    EXPECT_EQ(ticket.id.size(), 32u);
    struct Case {
        const char* name;
        std::string id;
        int64_t player;
        std::string song;
        State expected;
    };
    const Case refused[] = {
        {"an id the book never issued", std::string(32, 'a'), 7, "3", State::Unknown},
        {"another player's ticket", ticket.id, 8, "3", State::Foreign},
        {"another song", ticket.id, 7, "4", State::OtherSong},
    };
    for (const Case& c : refused) EXPECT_EQ(book.claim(c.id, c.player, c.song, claimed), c.expected) << c.name;

    ASSERT_EQ(book.claim(ticket.id, 7, "3", claimed), State::Open) << "refusals changed nothing";
    EXPECT_EQ(claimed.seed, ticket.seed);
    EXPECT_EQ(book.claim(ticket.id, 7, "3", claimed), State::InCheck) << "the same ticket while checked";
    book.release(ticket.id);
    ASSERT_EQ(book.claim(ticket.id, 7, "3", claimed), State::Open) << "a refused grade leaves it open";
    book.spend(ticket.id);
    EXPECT_EQ(book.claim(ticket.id, 7, "3", claimed), State::Spent);
}

TEST_F(TicketBookTest, IdsAndSeedsDifferFromTicketToTicket) {
    std::set<std::string> ids;
    std::set<std::array<uint16_t, 3>> seeds;
    for (int i = 0; i < 200; ++i) {
        const GameTicket ticket = book.issue(i, "3");
        ids.insert(ticket.id);
        seeds.insert(ticket.seed);
    }
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(seeds.size(), 200u);
}

TEST_F(TicketBookTest, AnUnusedTicketExpiresAfterItsLifetime) {
    const GameTicket ticket = book.issue(7, "3");
    now += std::chrono::seconds(59);
    ASSERT_EQ(book.claim(ticket.id, 7, "3", claimed), State::Open);
    book.release(ticket.id);
    now += std::chrono::seconds(1);
    EXPECT_EQ(book.claim(ticket.id, 7, "3", claimed), State::Expired);
    // A later issue sweeps it out of the book.
    now += std::chrono::seconds(10);
    book.issue(8, "3");
    EXPECT_EQ(book.claim(ticket.id, 7, "3", claimed), State::Unknown);
}

TEST_F(TicketBookTest, APlayerHoldsABoundedNumberOfTicketsTheOldestGoFirst) {
    std::vector<GameTicket> tickets;
    for (size_t i = 0; i < kPerPlayer + 2; ++i) tickets.push_back(book.issue(7, "3"));
    EXPECT_EQ(book.claim(tickets[0].id, 7, "3", claimed), State::Unknown);
    EXPECT_EQ(book.claim(tickets[1].id, 7, "3", claimed), State::Unknown);
    const GameTicket other = book.issue(8, "3");
    ASSERT_EQ(book.claim(other.id, 8, "3", claimed), State::Open) << "another player's bound is its own";
    ASSERT_EQ(book.claim(tickets.back().id, 7, "3", claimed), State::Open);
}

TEST_F(TicketBookTest, APlayerHasOneGradeCheckedAtATime) {
    const GameTicket first = book.issue(7, "3");
    const GameTicket second = book.issue(7, "3");
    ASSERT_EQ(book.claim(first.id, 7, "3", claimed), State::Open);
    EXPECT_EQ(book.claim(second.id, 7, "3", claimed), State::PlayerBusy);
    EXPECT_EQ(TicketBook::refusal(State::PlayerBusy).first, 429);
    book.spend(first.id);
    EXPECT_EQ(book.claim(second.id, 7, "3", claimed), State::Open);
}

}  // namespace
