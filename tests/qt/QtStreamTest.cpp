// The Qt host for real: scenes streamed from local files and from a loopback HTTP server
// that sends them slowly, in small pieces; the scene must refine as the pieces arrive.

#include "SlowHttpServer.h"

#include "control/VistrelCtrl.h"
#include "download/StreamFixture.h"
#include "qt/QtHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

QByteArray ToQt(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A control on the Qt host that records what the stream did.
struct QtStream : ::testing::Test {
    KnownSplitMesh known = KnownIcosphere();
    Bytes file = Build3dpFile(SceneOfKnownMesh(known));
    QtHost host;
    CVistrelCtrl control{host};
    std::vector<int32_t> appliedAtEachRedraw;
    std::vector<std::string> errors;
    int staticEnds = 0, downloadEnds = 0;

    QtStream() {
        QObject::connect(&host, &QtHost::invalidated, [this] {
            int32_t applied = 0;
            for (const auto& object : control.scene().objects)
                for (const SplitGroup& group : object->groups) applied += group.appliedIndex + 1;
            if (appliedAtEachRedraw.empty() || appliedAtEachRedraw.back() != applied) appliedAtEachRedraw.push_back(applied);
        });
        QObject::connect(&host, &QtHost::errorReported, [this](const QString& text) { errors.push_back(text.toStdString()); });
        QObject::connect(&host, &QtHost::staticDownloadEnd, [this] { ++staticEnds; });
        QObject::connect(&host, &QtHost::downloadEnd, [this] { ++downloadEnds; });
    }

    // Runs the event loop until the downloads are over (or 20 s pass).
    bool StreamToTheEnd(const std::string& location) {
        control.setFilename(location);
        QElapsedTimer clock;
        clock.start();
        while (control.downloadsRunning() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return !control.downloadsRunning();
    }

    void ExpectFullMesh() {
        ASSERT_EQ(control.scene().objectCount(), 1);
        EXPECT_EQ(DescribeDifference(*control.scene().objects[0], known.full, 1e-5f), "");
        EXPECT_EQ(staticEnds, 1);
        EXPECT_EQ(downloadEnds, 1);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    QString WriteFile(const QTemporaryDir& directory, const QString& name) {
        const QString path = directory.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ToQt(file));
        return path;
    }
};

TEST_F(QtStream, LocalPathsAndFileUrls) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = WriteFile(directory, "model.3dp");
    host.setMaxPieceBytes(100);
    ASSERT_TRUE(StreamToTheEnd(path.toStdString()));
    ExpectFullMesh();

    // A relative name with a backslash, against the base directory.
    QDir(directory.path()).mkdir("sub");
    WriteFile(directory, "sub/other.3dp");
    host.setBaseDirectory(directory.path());
    ASSERT_TRUE(StreamToTheEnd("sub\\other.3dp"));
    EXPECT_EQ(downloadEnds, 2);

    ASSERT_TRUE(StreamToTheEnd(QUrl::fromLocalFile(path).toString().toStdString()));
    EXPECT_EQ(downloadEnds, 3);
}

// A file that is all there at once: the base scene is painted before the splits after
// it, although one turn of the event loop could deliver the whole file.
TEST_F(QtStream, TheBaseSceneIsShownBeforeTheSplitsThatFollowIt) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = WriteFile(directory, "model.3dp");
    host.setMaxPieceBytes(100);
    std::vector<int32_t> appliedAtPaint;
    QObject::connect(
        &host, &QtHost::invalidated, &host,
        [&] {
            if (control.scene().objectCount() == 0) return; // the empty view before the base
            int32_t applied = 0;
            for (const auto& object : control.scene().objects)
                for (const SplitGroup& group : object->groups) applied += group.appliedIndex + 1;
            appliedAtPaint.push_back(applied);
        },
        Qt::QueuedConnection); // as a paint comes: after the turn that asked for it
    ASSERT_TRUE(StreamToTheEnd(path.toStdString()));
    ExpectFullMesh();
    ASSERT_FALSE(appliedAtPaint.empty());
    EXPECT_LT(appliedAtPaint.front(), static_cast<int32_t>(known.splits.size()) / 2);
    EXPECT_EQ(appliedAtPaint.back(), static_cast<int32_t>(known.splits.size()));
}

TEST_F(QtStream, SlowHttpServerRefinesTheSceneAsPiecesArrive) {
    SlowHttpServer server(ToQt(file), "/scenes/ico.3dp", 97, 2);
    ASSERT_TRUE(server.Listen());
    ASSERT_TRUE(StreamToTheEnd(server.UrlOf("/scenes/ico.3dp").toStdString()));
    ExpectFullMesh();
    // The splits arrived over many redraws, not all at once at the end.
    EXPECT_GE(appliedAtEachRedraw.size(), known.splits.size() / 3) << "redraws with new splits";
    EXPECT_EQ(appliedAtEachRedraw.back(), static_cast<int32_t>(known.splits.size()));
}

TEST_F(QtStream, MissingFilesAndHttpErrorsAreReported) {
    SlowHttpServer server(ToQt(file), "/there.3dp", 4096, 0);
    ASSERT_TRUE(server.Listen());
    for (const std::string& location : {server.UrlOf("/missing.3dp").toStdString(), std::string("/no/such/dir/x.3dp")}) {
        errors.clear();
        ASSERT_TRUE(StreamToTheEnd(location)) << location;
        EXPECT_EQ(control.scene().objectCount(), 0) << location;
        ASSERT_EQ(errors.size(), 1u) << location;
        EXPECT_NE(errors[0].find("the download failed"), std::string::npos) << errors[0];
    }
    EXPECT_EQ(staticEnds, 0);
    EXPECT_EQ(downloadEnds, 0);
}

} // namespace
} // namespace vistrel::testing
