// What the staged install gives other programs: Qt's MIME database (over the staged
// shared-mime-info tree) naming our files by content, the example built outside the tree
// against the installed package showing the sample, and the installed Designer plugin
// loaded as Designer loads it, in a program of Qt alone, creating a widget that renders.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QMimeDatabase>
#include <QPluginLoader>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kStagedPrefix = QStringLiteral(VISTREL_STAGED_PREFIX);

// Pixels that are not the black background: the sample's torus and ball.
int LitPixels(const QImage& picture) {
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) lit += qGray(picture.pixel(x, y)) > 40;
    return lit;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(InstalledMimeTypes, NameScenesAndImagesByContentAndByName) {
    // Read once, at the database's first use in this process.
    qputenv("XDG_DATA_DIRS", (kStagedPrefix + "/share:/usr/share").toLocal8Bit());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        QString source;
        QString type;
    };
    for (const Case& item : {Case{VISTREL_SAMPLE_SCENE, "model/x-vistrel-3dp"},
                             Case{VISTREL_SAMPLE_TEXTURE, "image/x-vistrel-wlm"}}) {
        const QByteArray bytes = FileBytes(item.source);
        ASSERT_FALSE(bytes.isEmpty()) << item.source.toStdString();
        QMimeDatabase database;
        EXPECT_EQ(database.mimeTypeForData(bytes).name(), item.type) << "by content: " << item.source.toStdString();
        // A copy without its extension is still known by its first bytes.
        const QString unnamed = folder.filePath("unnamed-" + item.type.section('-', -1));
        ASSERT_TRUE(QFile::copy(item.source, unnamed));
        EXPECT_EQ(database.mimeTypeForFile(unnamed).name(), item.type) << unnamed.toStdString();
        EXPECT_EQ(database.mimeTypeForFile("x." + item.type.section('-', -1), QMimeDatabase::MatchExtension).name(),
                  item.type);
    }
    // Text that happens to start with ",\n" (the first two signature bytes) is not a scene.
    EXPECT_NE(QMimeDatabase().mimeTypeForData(QByteArray(",\nname,value\n1,2\n")).name(), "model/x-vistrel-3dp");
}

TEST(InstalledPackage, AProgramBuiltOutsideTheTreeShowsTheSample) {
    QTemporaryDir folder;
    const QString picture = folder.filePath("embedded.png");
    QProcess program;
    program.start(VISTREL_CONSUMER, {VISTREL_SAMPLE_SCENE, "--screenshot", picture});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the example did not finish";
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage shown(picture);
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(LitPixels(shown), shown.width() * shown.height() / 10) << "the sample fills much of the view";
}

TEST(InstalledDesignerPlugin, OffersTheWidgetWithItsPropertiesAndSignalsAndAPreviewThatRenders) {
    const QString path = kStagedPrefix + "/" VISTREL_STAGED_LIBDIR "/qt6/plugins/designer/libvistrelwidgetplugin.so";
    QPluginLoader loader(path);
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* widgets = qobject_cast<QDesignerCustomWidgetInterface*>(loader.instance());
    ASSERT_NE(widgets, nullptr) << "not a Designer custom-widget plugin";
    EXPECT_EQ(widgets->name(), "vistrel::VistrelWidget");
    EXPECT_EQ(widgets->includeFile(), "vistrel/VistrelWidget.h");
    EXPECT_FALSE(widgets->icon().isNull());
    EXPECT_FALSE(widgets->isContainer());
    EXPECT_TRUE(widgets->domXml().contains("class=\"vistrel::VistrelWidget\""));

    std::unique_ptr<QWidget> widget(widgets->createWidget(nullptr));
    ASSERT_NE(widget, nullptr);
    const QMetaObject* meta = widget->metaObject();
    ASSERT_STREQ(meta->className(), "vistrel::VistrelWidget") << "the library was not found: a stand-in was made";
    QStringList properties;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        if (meta->property(i).isWritable() && meta->property(i).isDesignable()) properties << meta->property(i).name();
    EXPECT_EQ(properties, QStringList({"filename", "textureinterpolation", "dither", "antialiase", "headlight",
                                       "backfaceculling", "shademode", "polymode", "lookatdurationms",
                                       "backgroundcolor", "ambientlight", "dialogmaterial", "selectionmode"}));
    EXPECT_GE(meta->indexOfSignal("StaticDownloadEnd()"), 0);
    EXPECT_GE(meta->indexOfSignal("DownloadEnd()"), 0);
    EXPECT_EQ(widget->property("polymode").toInt(), 3);

    // The preview: the program (like Designer) has glvnd's GL loaded before the widget's
    // library, and the widget must still draw.
    widget->resize(320, 240);
    QSignalSpy ended(widget.get(), SIGNAL(DownloadEnd()));
    ASSERT_TRUE(widget->setProperty("filename", QString(VISTREL_SAMPLE_SCENE)));
    ASSERT_TRUE(ended.wait(30000)) << "DownloadEnd never came";
    const QImage preview = widget->grab().toImage();
    EXPECT_GT(LitPixels(preview), 320 * 240 / 10) << "the preview shows nothing";
}

} // namespace
