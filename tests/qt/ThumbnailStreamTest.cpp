// `vistrel thumbnail` does not wait for the whole file: over a connection that delivers
// the sample slowly (the whole of it would take longer than the thumbnail's hard limit),
// the picture comes from the base scene as soon as that has arrived.

#include "SlowHttpServer.h"

#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <QFile>

namespace vistrel::testing {
namespace {

TEST(ThumbnailStream, PaintsTheBaseSceneWithoutWaitingForTheRestOfTheFile) {
    QFile sample(VISTREL_SAMPLE_SCENE);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray body = sample.readAll();
    // 8 KiB a second: the base scene (about 25 KB) is in after a few seconds, the whole
    // sample (about 280 KB) would need 35, past the thumbnail's 30-second hard limit.
    constexpr int kPieceBytes = 8192;
    constexpr int kPauseMs = 1000;
    ASSERT_GT(body.size() / kPieceBytes * kPauseMs, 30000);
    SlowHttpServer server(body, "/sample.3dp", kPieceBytes, kPauseMs);
    ASSERT_TRUE(server.Listen());

    QTemporaryDir folder;
    const QString output = folder.filePath("streamed.png");
    QProcess thumbnail;
    QEventLoop loop;
    QObject::connect(&thumbnail, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(45000, &loop, &QEventLoop::quit); // the server answers from this loop
    thumbnail.start(VISTREL_BINARY, {"thumbnail", server.UrlOf("/sample.3dp"), output, "96"});
    loop.exec();
    ASSERT_EQ(thumbnail.state(), QProcess::NotRunning) << "the thumbnail never ended";
    ASSERT_EQ(thumbnail.exitCode(), 0) << thumbnail.readAllStandardError().toStdString();
    const QImage picture(output);
    ASSERT_EQ(picture.size(), QSize(96, 96));
    int lit = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) lit += qGray(picture.pixel(x, y)) > 40;
    EXPECT_GT(lit, 96 * 96 / 5);
}

} // namespace
} // namespace vistrel::testing
