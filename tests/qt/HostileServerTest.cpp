// The Qt host against servers that misbehave: every transfer ends, in bounded time and
// memory, with what arrived delivered and a clear error where one is due.

#include "HostileHttpServer.h"

#include "control/VistrelCtrl.h"
#include "download/StreamFixture.h"
#include "qt/QtHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the table at the end: how the server misbehaves and what the client must have
// delivered and reported by then.
struct HostileCase {
    const char* name;
    Misbehaviour misbehaviour;
    // Sets the expected count of staticDownloadEnd signals, 1 or 0. It is independent of
    // errorPart: the abruptClose row expects both a shown scene and an error.
    bool sceneRead;         // the base scene arrived and was shown
    const char* errorPart;  // in the one error reported; null for none
};

// Named in failure messages, rather than printed as bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileServer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileServer, EveryTransferEndsWithWhatArrivedAndSaysWhy) {
    const HostileCase& c = GetParam();
    const KnownSplitMesh known = KnownIcosphere();
    const Bytes file = Build3dpFile(SceneOfKnownMesh(known));
    HostileHttpServer server(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())),
                             c.misbehaviour);
    // The port is chosen here, so Url() can be asked for only after this has succeeded.
    ASSERT_TRUE(server.Listen());

    QtHost host;
    DownloadLimits limits;
    // Two rows of the table quote this value in their error text ("for 1 s", "within 1 s"), so
    // they must change along with it.
    limits.timeoutSeconds = 1;
    host.setDownloadLimits(limits);
    CVistrelCtrl control(host);
    std::vector<std::string> errors;
    int staticEnds = 0;
    // Connected before setFilename, so that a signal sent from within that call is counted too.
    QObject::connect(&host, &QtHost::errorReported, [&](const QString& text) { errors.push_back(text.toStdString()); });
    QObject::connect(&host, &QtHost::staticDownloadEnd, [&] { ++staticEnds; });

    control.setFilename(server.Url().toStdString());
    QElapsedTimer clock;
    clock.start();
    // The server was created on this thread as well, so these turns of the event loop drive both
    // ends of the transfer. The 15 s only keep a hung download from blocking the run.
    while (control.downloadsRunning() && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(control.downloadsRunning()) << "the download never ended";
    // The real time limit: a transfer that ends after 9 s leaves the loop normally but fails here.
    EXPECT_LT(clock.elapsed(), 8000);

    EXPECT_EQ(staticEnds, c.sceneRead ? 1 : 0);
    if (c.errorPart == nullptr) {
        // GoogleTest evaluates the streamed message only on failure, so front() is not called on
        // an empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        ASSERT_FALSE(errors.empty());
        bool found = false;
        // Any of the reported errors may hold the expected part, not just the first.
        for (const std::string& error : errors) found = found || error.find(c.errorPart) != std::string::npos;
        EXPECT_TRUE(found) << errors.front();
    }
    if (c.misbehaviour == Misbehaviour::EndlessBody) {
        ASSERT_EQ(control.scene().objectCount(), 1);
        EXPECT_EQ(DescribeDifference(*control.scene().objects[0], known.full, 1e-5f), "");
        // 64 << 20 is 67108864 bytes, counted by the server.
        EXPECT_LT(server.bytesSent(), qint64{64} << 20) << "the client kept reading an endless body";
    }
}

// The last argument makes each row's name the suffix of its test's name, so names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Loopback, HostileServer,
    ::testing::Values(HostileCase{"stall", Misbehaviour::StallAfter100Bytes, false, "no data arrived for 1 s"},
                      HostileCase{"longContentLength", Misbehaviour::LongContentLength, true, nullptr},
                      HostileCase{"unfinishedHeaders", Misbehaviour::UnfinishedHeaders, false, "no answer from the server within 1 s"},
                      HostileCase{"endlessBody", Misbehaviour::EndlessBody, true, nullptr},
                      HostileCase{"abruptClose", Misbehaviour::AbruptClose, true, "the download failed"},
                      HostileCase{"errorStatus", Misbehaviour::ErrorStatusWithBody, false, "the server answered 404"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vistrel::testing

namespace vistrel::testing {
namespace {

// Only http:, https: and file: are fetched; any other scheme is refused by its name and
// never taken for a relative path.
TEST(QtHostLocations, UnsupportedSchemesAreRefusedByName) {
    QtHost host;
    CVistrelCtrl control(host);
    std::vector<std::string> errors;
    QObject::connect(&host, &QtHost::errorReported, [&](const QString& text) { errors.push_back(text.toStdString()); });
    for (const char* location : {"ftp://example.org/scene.3dp", "data:,2C0A", "gopher:scene.3dp"}) {
        // One host and control serve all three locations, so the count below must start from zero
        // for each.
        errors.clear();
        control.setFilename(location);
        QElapsedTimer clock;
        clock.start();
        while (control.downloadsRunning() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(errors.size(), 1u) << location;
        // Everything before the first colon: "data:,2C0A" gives "data", and the error must then
        // contain "data:" in quotes.
        const std::string scheme = std::string(location).substr(0, std::string(location).find(':'));
        EXPECT_NE(errors[0].find("the scheme \"" + scheme + ":\" is not supported"), std::string::npos) << errors[0];
    }
}

} // namespace
} // namespace vistrel::testing
