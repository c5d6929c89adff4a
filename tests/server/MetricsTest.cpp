// GET /metrics: the registry's counts and histograms as the Prometheus text format has them
// (promtool accepts the output), answers counted by api and status, names outside the
// lists folded into "unknown" and "other"; served only on --metrics-listen, never on the
// public port, and off unless asked for.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>

#include "ApiClient.h"
#include "Metrics.h"
#include "RawConnection.h"
#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {
namespace {

using vonaro::server::Metrics;

// The value of the sample `name` (with its labels, as written), or -1 when absent.
double sampleValue(const std::string& text, const std::string& name) {
    const size_t at = text.find("\n" + name + " ");
    if (at == std::string::npos) return -1;
    return std::stod(text.substr(at + name.size() + 2));
}

TEST(MetricsRegistryTest, CountsFoldUnknownNamesAndHistogramsAreCumulative) {
    Metrics metrics;
    metrics.countAnswer(Metrics::apiIndex("HTTP_GET_RANK"), 200, 100);
    metrics.countAnswer(Metrics::apiIndex("HTTP_GET_RANK"), 200, 2000);
    metrics.countAnswer(Metrics::apiIndex("HTTP_GET_RANK"), 599, 10000000);
    metrics.countAnswer(Metrics::apiIndex("<script>"), 400, 1);
    for (int i = 0; i < 3; ++i) metrics.replayQueued();
    metrics.replayStarted();
    metrics.replayFinished(30000);
    metrics.replayRefused();
    metrics.setOpenConnections([] { return size_t{7}; });
    const std::string text = "\n" + metrics.render();
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="HTTP_GET_RANK",status="200"})"), 2);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="HTTP_GET_RANK",status="other"})"), 1);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="unknown",status="400"})"), 1);
    EXPECT_EQ(text.find("script"), std::string::npos);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answer_seconds_bucket{api="HTTP_GET_RANK",le="0.00025"})"), 1);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answer_seconds_bucket{api="HTTP_GET_RANK",le="0.0025"})"), 2);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answer_seconds_bucket{api="HTTP_GET_RANK",le="5"})"), 2);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answer_seconds_bucket{api="HTTP_GET_RANK",le="+Inf"})"), 3);
    EXPECT_EQ(sampleValue(text, R"(vonaro_answer_seconds_count{api="HTTP_GET_RANK"})"), 3);
    EXPECT_DOUBLE_EQ(sampleValue(text, R"(vonaro_answer_seconds_sum{api="HTTP_GET_RANK"})"), 10.0021);
    EXPECT_EQ(sampleValue(text, "vonaro_replay_checks_queued"), 1);
    EXPECT_EQ(sampleValue(text, "vonaro_replay_checks_running"), 0);
    EXPECT_EQ(sampleValue(text, "vonaro_replay_checks_refused_total"), 1);
    EXPECT_EQ(sampleValue(text, R"(vonaro_replay_check_seconds_bucket{le="0.05"})"), 1);
    EXPECT_EQ(sampleValue(text, "vonaro_open_connections"), 7);
}

class MetricsServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<ServerProcess>(data_.path(), std::vector<std::string>{"--metrics-listen", "127.0.0.1:0"});
        ASSERT_TRUE(server_->ready()) << server_->log();
        std::smatch found;
        ASSERT_TRUE(std::regex_search(server_->output(), found, std::regex("metrics on 127\\.0\\.0\\.1:(\\d+)")))
            << server_->output();
        metricsPort_ = std::stoi(found[1]);
    }
    [[nodiscard]] std::string scrape() const {
        const Reply reply = ApiClient(metricsPort_).get("/metrics");
        EXPECT_EQ(reply.status, 200);
        return "\n" + reply.body;
    }

    TempFolder data_;
    std::unique_ptr<ServerProcess> server_;
    int metricsPort_ = 0;
};

TEST_F(MetricsServerTest, AnswersAreCountedByApiAndStatusOnTheMetricsAddressOnly) {
    const ApiClient api(server_->port());
    EXPECT_EQ(api.get("/metrics").status, 404) << "never on the public port";
    EXPECT_EQ(api.get("/healthz").status, 200);
    EXPECT_EQ(api.get("/vonaro/resources/missing.mp3").status, 404);
    EXPECT_EQ(api.rows({{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}}).size(), 0U);
    EXPECT_EQ(api.rows({{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}}).size(), 0U);
    const RawConnection held(server_->port());
    std::string text = scrape();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         sampleValue(text, "vonaro_open_connections") < 1 && std::chrono::steady_clock::now() < deadline;) {
        text = scrape();
    }
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="HTTP_GET_RANK",status="200"})"), 2) << text;
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="healthz",status="200"})"), 1) << text;
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="resource",status="404"})"), 1) << text;
    EXPECT_EQ(sampleValue(text, R"(vonaro_answers_total{api="other",status="404"})"), 1) << text;
    EXPECT_EQ(sampleValue(text, R"(vonaro_answer_seconds_count{api="HTTP_GET_RANK"})"), 2) << text;
    EXPECT_GE(sampleValue(text, "vonaro_open_connections"), 1) << text;
    EXPECT_EQ(sampleValue(text, "vonaro_storage_failures_total"), 0) << text;
    EXPECT_EQ(ApiClient(metricsPort_).get("/healthz").status, 404) << "the metrics address serves only /metrics";
}

TEST_F(MetricsServerTest, PromtoolAcceptsTheOutput) {
    if (std::system("command -v promtool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "promtool is not installed (Debian's prometheus package; scripts/setup installs it)";
    }
    const ApiClient api(server_->port());
    api.get("/healthz");
    api.rows({{"api", "HTTP_GET_RANK"}, {"colName", "today_score"}});
    const std::string path = data_ / "metrics.txt";
    std::ofstream(path) << scrape().substr(1);
    const std::string command = "promtool check metrics < " + path + " > " + path + ".out 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream out(path + ".out");
    const std::string said((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << said;
}

TEST(MetricsOffTest, NoMetricsAddressUnlessAsked) {
    TempFolder data;
    ServerProcess server(data.path());
    ASSERT_TRUE(server.ready()) << server.log();
    EXPECT_EQ(server.output().find("metrics on"), std::string::npos);
    EXPECT_EQ(ApiClient(server.port()).get("/metrics").status, 404);
}

}  // namespace
}  // namespace servertest
