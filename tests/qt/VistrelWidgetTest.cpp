// VistrelWidget as an application embeds it: its Qt properties, methods and signals,
// real pictures painted through OSMesa, the property page, and the viewer window's menus.

#include "HostileHttpServer.h"
#include "download/StreamFixture.h"
#include "qt/PropertyPageDialog.h"
#include "qt/ViewerWindow.h"
#include "qt/VistrelWidget.h"
#include "StreamToTheEnd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// How many pixels differ from the background colour.
int CountLitPixels(const QImage& image) {
    // The top left pixel stands for the background, so the scene must leave that corner free.
    // Every second pixel is sampled in both directions: a 320 x 240 picture gives 160 * 120 =
    // 19200 samples, and the count is out of those.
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
    // setProperty returns true only for a property declared in the class; an undeclared name would
    // become a dynamic property and return false.
    EXPECT_TRUE(widget.setProperty("polymode", 1));
    EXPECT_EQ(widget.control().polymode(), 1);
    EXPECT_TRUE(widget.setProperty("backgroundcolor", 0x0000FFu));
    // Red sits in the lowest byte of the colour number, so 0x0000FF is pure red, not blue.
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
    // The scene and view are unchanged since the first frame, so the drop in lit pixels comes from
    // the drawing mode alone.
    EXPECT_LT(CountLitPixels(widget.grabFrame()), CountLitPixels(frame));
}

// A size the off-screen surface refuses: the frame stays black, and the view itself says
// why nothing is drawn (as it does when OSMesa cannot be loaded).
TEST(VistrelWidget, AViewThatCannotBeDrawnSaysWhy) {
    VistrelWidget widget;
    widget.resize(16400, 60);
    EXPECT_EQ(CountLitPixels(widget.grabFrame()), 0);
    EXPECT_FALSE(widget.control().drawError().empty());
    EXPECT_GT(CountLitPixels(widget.grab().toImage()), 50) << "no text in the view";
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
    // Without a name, findChild returns a combo box of any purpose, so the index and text checks
    // below also confirm that this is the drawing mode.
    auto* polymode = page.findChild<QComboBox*>();
    ASSERT_NE(polymode, nullptr);
    EXPECT_EQ(polymode->currentIndex(), 3);
    EXPECT_EQ(polymode->currentText().toStdString(), "3 - Textured");
    polymode->setCurrentIndex(1);
    QCheckBox* headlight = nullptr;
    // The text keeps the ampersand that marks the shortcut key, so the comparison must include it.
    for (QCheckBox* box : page.findChildren<QCheckBox*>())
        if (box->text() == "&Headlight") headlight = box;
    ASSERT_NE(headlight, nullptr);
    headlight->setChecked(false);
    // The edits are made on the page's own controls, and Apply must have carried them to the
    // widget by the time it returns.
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
    // trigger() acts like a user's click: it flips the check mark and runs the action. A mark left
    // stale by the direct change above would flip the wrong way and leave the light off.
    headlight->trigger();
    EXPECT_TRUE(window.viewer().headlight());
    EXPECT_EQ(window.menuBar()->actions().size(), 4); // File, View, Interaction, Help
}

TEST(QtFileFilter, StringTableFiltersBecomeQtFilters) {
    // The input alternates label and pattern, split by single bars and closed by two. The labels
    // already show their patterns in brackets, as Qt expects, so they are kept and joined with two
    // semicolons.
    EXPECT_EQ(QtFileFilter("3DP files (*.3dp)|*.3dp|3DS files (*.3ds)|*.3ds||").toStdString(),
              "3DP files (*.3dp);;3DS files (*.3ds)");
    // Qt separates patterns by spaces, so the semicolon inside the brackets becomes one, and the
    // double space in the label shrinks to a single one.
    EXPECT_EQ(QtFileFilter("all images  (*.bmp;*.tga)|*.bmp;*.tga||").toStdString(), "all images (*.bmp *.tga)");
}

} // namespace
} // namespace vistrel

namespace vistrel {
namespace {

// The window as a user meets it: its title names the file, its status speaks in words and
// survives a menu, a file that is not there leaves the scene on screen, and the wheel and
// the orbit mode move the view.
TEST(ViewerWindow, OpeningTitleStatusAndTheWheel) {
    ViewerWindow window;
    window.resize(320, 240);
    window.Open("/no/such/folder/first.3dp"); // nothing on screen yet: nothing is said to stay
    bool toldPlainly = false;
    for (const QLabel* label : window.statusBar()->findChildren<QLabel*>())
        toldPlainly = toldPlainly || label->text() == "/no/such/folder/first.3dp: there is no such file";
    EXPECT_TRUE(toldPlainly);
    window.Open(QStringLiteral(VISTREL_SAMPLE_SCENE));
    EXPECT_EQ(window.windowTitle(), "sample.3dp - Vistrel");
    QElapsedTimer clock;
    clock.start();
    CVistrelCtrl& control = window.viewer().control();
    while (control.downloadsRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(control.scene().objectCount(), 2);
    const QLabel* status = nullptr;
    for (const QLabel* label : window.statusBar()->findChildren<QLabel*>())
        if (label->text() == "Scene and textures loaded") status = label;
    EXPECT_NE(status, nullptr) << "the status says the scene is loaded, in words";

    window.Open("/no/such/folder/scene.3dp");
    EXPECT_EQ(control.scene().objectCount(), 2); // the scene on screen stays
    EXPECT_EQ(window.windowTitle(), "sample.3dp - Vistrel");
    bool told = false;
    for (const QLabel* label : window.statusBar()->findChildren<QLabel*>())
        told = told || label->text().startsWith("/no/such/folder/scene.3dp: there is no such file");
    EXPECT_TRUE(told);

    const Vec3 eye = control.scene().view.eye, target = control.scene().view.target;
    QWheelEvent wheel(QPointF(160, 120), QPointF(160, 120), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window.viewer(), &wheel);
    const Vec3 closer = control.scene().view.eye;
    EXPECT_LT(Length(closer - target), Length(eye - target));
    EXPECT_EQ(control.scene().view.target, target);

    window.viewer().setSelectionmode(5); // orbit: a drag turns the eye around the target
    control.OnLButtonDown(100, 100, {});
    control.OnMouseMove(150, 100, {});
    control.OnLButtonUp(150, 100, {});
    EXPECT_NE(control.scene().view.eye, closer);
    EXPECT_NEAR(Length(control.scene().view.eye - target), Length(closer - target), 1e-3f);
}

// A stream cut short by a stalled server: the status says both why and what was lost.
TEST(ViewerWindow, TheStatusKeepsWhyNoSceneArrived) {
    const std::vector<uint8_t> file = testing::Build3dpFile(testing::SceneOfKnownMesh(testing::KnownIcosphere()));
    testing::HostileHttpServer server(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())),
                                      testing::Misbehaviour::StallAfter100Bytes);
    ASSERT_TRUE(server.Listen());
    ViewerWindow window;
    DownloadLimits limits;
    limits.timeoutSeconds = 1;
    window.viewer().host().setDownloadLimits(limits);
    window.Open(server.Url());
    QElapsedTimer clock;
    clock.start();
    while (window.viewer().control().downloadsRunning() && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QString shown;
    for (const QLabel* label : window.statusBar()->findChildren<QLabel*>())
        if (label->text().contains("no data arrived")) shown = label->text();
    EXPECT_TRUE(shown.contains("no data arrived for 1 s")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("before the base scene was complete")) << shown.toStdString();
}

// A file name given on the property page opens as File > Open opens it (through the
// window's opener, which converts models), not as a bare property change.
TEST(ViewerWindow, ThePropertyPagesFileOpensAsFileOpenDoes) {
    ViewerWindow window;
    QStringList opened;
    window.setOpener([&](const QString& location) { opened << location; });
    const QString model = QStringLiteral(VISTREL_SAMPLE_SCENE); // any file that is there
    QAction* properties = nullptr;
    for (QAction* menu : window.menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text() == "&Properties...") properties = action;
    ASSERT_NE(properties, nullptr);
    QTimer::singleShot(0, [&] {
        if (auto* page = qobject_cast<PropertyPageDialog*>(QApplication::activeModalWidget())) {
            page->findChild<QLineEdit*>()->setText(model);
            page->Apply();
            page->reject();
        }
    });
    properties->trigger();
    EXPECT_EQ(opened, QStringList{model});
}

// A model whose conversion fails never replaces the scene on screen, nor its name in the title.
TEST(ViewerWindow, AFailedConversionLeavesTheTitleToTheSceneOnScreen) {
    ViewerWindow window;
    window.Open(QStringLiteral(VISTREL_SAMPLE_SCENE));
    QElapsedTimer clock;
    clock.start();
    while (window.viewer().control().downloadsRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QTemporaryDir folder;
    const QString model = folder.filePath("lines.obj");
    QFile file(model);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("v 0 0 0\nv 1 0 0\nl 1 2\n");
    file.close();
    window.setOpener([&](const QString& location) { window.viewer().host().reportError(location.toStdString() + ": holds no triangles"); });
    window.Open(model);
    EXPECT_EQ(window.windowTitle(), "sample.3dp - Vistrel");
}

// A message (a failed save, say) is titled as the window it belongs to, not as the About box.
TEST(ViewerWindow, MessagesCarryTheWindowsTitle) {
    ViewerWindow window;
    window.Open(QStringLiteral(VISTREL_SAMPLE_SCENE));
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->accept();
        }
    });
    window.viewer().host().showMessage("Error saving file.", MessageIcon::Warning);
    EXPECT_EQ(title, "sample.3dp - Vistrel");
}

// The labels of the property page lead to their fields (Alt and the underlined letter),
// and the page has the View menu's smooth shading.
TEST(PropertyPage, LabelsAreBuddiesAndSmoothShadingIsThere) {
    VistrelWidget widget;
    PropertyPageDialog page(widget, nullptr);
    const QLineEdit* path = page.findChild<QLineEdit*>();
    bool fileLabelLeadsToPath = false;
    for (const QLabel* label : page.findChildren<QLabel*>())
        fileLabelLeadsToPath = fileLabelLeadsToPath || (label->text() == "&Filename:" && label->buddy() == path);
    EXPECT_TRUE(fileLabelLeadsToPath);
    QCheckBox* smooth = nullptr;
    for (QCheckBox* box : page.findChildren<QCheckBox*>())
        if (box->text() == "&Smooth shading") smooth = box;
    ASSERT_NE(smooth, nullptr);
    EXPECT_TRUE(smooth->isChecked());
    smooth->setChecked(false);
    page.Apply();
    EXPECT_FALSE(widget.shademode());
}

} // namespace
} // namespace vistrel
