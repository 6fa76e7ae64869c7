// VistrelWidget as an application embeds it: its Qt properties, methods and signals,
// real pictures painted through OSMesa, the property page, and the viewer window's menus.

#include "qt/PropertyPageDialog.h"
#include "qt/ViewerWindow.h"
#include "qt/VistrelWidget.h"
#include "StreamToTheEnd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// How many pixels differ from the background colour.
int CountLitPixels(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int lit = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) lit += image.pixel(x, y) != background;
    return lit;
}

TEST(VistrelWidget, PropertiesAreAQtPropertySurface) {
    VistrelWidget widget;
    const QStringList names = {"filename", "textureinterpolation", "dither", "antialiase", "headlight",
                               "backfaceculling", "shademode", "polymode", "lookatdurationms", "backgroundcolor",
                               "ambientlight", "dialogmaterial", "selectionmode"};
    for (const QString& name : names) EXPECT_TRUE(widget.property(name.toUtf8()).isValid()) << name.toStdString();
    EXPECT_EQ(widget.property("polymode").toInt(), 3);
    EXPECT_TRUE(widget.setProperty("polymode", 1));
    EXPECT_EQ(widget.control().polymode(), 1);
    EXPECT_TRUE(widget.setProperty("backgroundcolor", 0x0000FFu));
    EXPECT_EQ(widget.control().scene().background, Vec3(1, 0, 0));
    EXPECT_EQ(widget.property("ambientlight").toUInt(), 0x808080u);
}

TEST(VistrelWidget, StreamsPaintsAndSignalsOnce) {
    VistrelWidget widget;
    widget.resize(320, 240);
    QSignalSpy staticEnd(&widget, &VistrelWidget::StaticDownloadEnd);
    QSignalSpy downloadEnd(&widget, &VistrelWidget::DownloadEnd);
    const QImage empty = widget.grabFrame();
    EXPECT_EQ(CountLitPixels(empty), 0); // nothing loaded: the clear colour only

    ASSERT_TRUE(StreamToTheEnd(widget, VISTREL_SAMPLE_SCENE));
    EXPECT_EQ(staticEnd.count(), 1);
    EXPECT_EQ(downloadEnd.count(), 1);
    const QImage frame = widget.grabFrame();
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_GT(CountLitPixels(frame), 2000);

    // Wireframe draws far fewer pixels than the textured mode.
    widget.setPolymode(1);
    EXPECT_LT(CountLitPixels(widget.grabFrame()), CountLitPixels(frame));
}

TEST(VistrelWidget, MethodsAreInvokableByName) {
    VistrelWidget widget;
    ASSERT_TRUE(StreamToTheEnd(widget, VISTREL_SAMPLE_SCENE));
    QTemporaryDir directory;
    const QString path = directory.filePath("copy.3dp");
    bool saved = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&widget, "save3DP", Q_RETURN_ARG(bool, saved), Q_ARG(QString, path)));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(directory.filePath("tiles.wlm")));

    const QString path3ds = directory.filePath("copy.3ds");
    ASSERT_TRUE(QMetaObject::invokeMethod(&widget, "save3DS", Q_RETURN_ARG(bool, saved), Q_ARG(QString, path3ds)));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFileInfo::exists(path3ds));
    EXPECT_TRUE(QFileInfo::exists(directory.filePath("tiles.tga")));
}

TEST(PropertyPage, ShowsAndAppliesTheProperties) {
    VistrelWidget widget;
    PropertyPageDialog page(widget, nullptr);
    auto* polymode = page.findChild<QComboBox*>();
    ASSERT_NE(polymode, nullptr);
    EXPECT_EQ(polymode->currentIndex(), 3);
    EXPECT_EQ(polymode->currentText().toStdString(), "3 - Textured");
    polymode->setCurrentIndex(1);
    QCheckBox* headlight = nullptr;
    for (QCheckBox* box : page.findChildren<QCheckBox*>())
        if (box->text() == "&Headlight") headlight = box;
    ASSERT_NE(headlight, nullptr);
    headlight->setChecked(false);
    page.Apply();
    EXPECT_EQ(widget.polymode(), 1);
    EXPECT_FALSE(widget.headlight());
}

TEST(ViewerWindow, MenusFollowTheProperties) {
    ViewerWindow window;
    window.viewer().setHeadlight(false); // through the control, not the menu
    QAction* headlight = nullptr;
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == "&Headlight") headlight = action;
    ASSERT_NE(headlight, nullptr);
    EXPECT_FALSE(headlight->isChecked());
    headlight->trigger();
    EXPECT_TRUE(window.viewer().headlight());
    EXPECT_EQ(window.menuBar()->actions().size(), 4); // File, View, Interaction, Help
}

TEST(QtFileFilter, StringTableFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFileFilter("3DP files (*.3dp)|*.3dp|3DS files (*.3ds)|*.3ds||").toStdString(),
              "3DP files (*.3dp);;3DS files (*.3ds)");
    EXPECT_EQ(QtFileFilter("all images  (*.bmp;*.tga)|*.bmp;*.tga||").toStdString(), "all images (*.bmp *.tga)");
}

} // namespace
} // namespace vistrel
