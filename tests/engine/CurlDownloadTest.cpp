// The transfer under the song downloads against a file server that stops sending in the
// middle of the body: the read time-out counts from the last byte received, and what came
// before the stall reaches the write function.

#include "engine/platform/CurlDownload.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/StallWatch.h"
#include "support/FaultyFileServer.h"

using engine::CurlDownload;
using testsupport::Fault;
using testsupport::FaultyFileServer;
using testsupport::FileRequest;

namespace {

constexpr std::size_t kFileSize = 200 * 1000;

std::size_t appendTo(void* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(static_cast<const char*>(data), size * count);
    return size * count;
}

TEST(CurlDownloadTest, AServerThatStopsMidBodyEndsAtTheReadTimeOutAfterItsLastByte) {
    FaultyFileServer server;
    const std::string file = testsupport::randomBytes(kFileSize, 7);
    server.addFile("stall.bin", file);
    server.setPlan([](const FileRequest&) { return Fault{Fault::Kind::StallAfter, 5000, 200}; });
    std::string received;
    CurlDownload::Options options;
    options.url = server.base() + "/vonaro/resources/stall.bin";
    options.readTimeoutSeconds = 1.0;
    options.write = &appendTo;
    options.writeData = &received;

    const CurlDownload::Result result = CurlDownload::perform(options);

    EXPECT_EQ(result.code, CurlDownload::kReadTimeout);
    // Ended by the watch on the last byte, not by libcurl's averaged low-speed check, which
    // comes seconds after the time-out once bytes have been received.
    EXPECT_EQ(result.error.rfind(engine::StallWatch::kMessage, 0), 0u) << result.error;
    EXPECT_EQ(received, file.substr(0, 5000));
    EXPECT_EQ(result.httpStatus, 200);
}

TEST(CurlDownloadTest, ATransferWithoutAProgressFunctionStillCompletes) {
    FaultyFileServer server;
    const std::string file = testsupport::randomBytes(kFileSize, 8);
    server.addFile("whole.bin", file);
    std::string received;
    CurlDownload::Options options;
    options.url = server.base() + "/vonaro/resources/whole.bin";
    options.readTimeoutSeconds = 1.0;
    options.write = &appendTo;
    options.writeData = &received;

    const CurlDownload::Result result = CurlDownload::perform(options);

    EXPECT_EQ(result.code, CurlDownload::kOk) << result.error;
    EXPECT_EQ(received, file);
}

}  // namespace
