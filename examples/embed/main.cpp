// A window around the Vistrel viewer. The embedding is the block in the middle of main():
// create the widget, connect its signals, name the scene.
//
//   vistrel-embed SCENE.3dp                       shows the scene in a window
//   vistrel-embed SCENE.3dp --screenshot OUT.png  writes what it shows once it is all in

#include <vistrel/VistrelWidget.h>

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(640, 480);

    auto* viewer = new vistrel::VistrelWidget(&window);
    window.setCentralWidget(viewer);
    QObject::connect(viewer, &vistrel::VistrelWidget::StaticDownloadEnd, [&] {
        window.statusBar()->showMessage("Refining...");
    });
    QObject::connect(viewer, &vistrel::VistrelWidget::DownloadEnd, [&] {
        window.statusBar()->showMessage("Complete");
    });
    viewer->setFilename(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("scene.3dp"));

    if (argc > 3 && std::strcmp(argv[2], "--screenshot") == 0) {
        const QString output = QString::fromLocal8Bit(argv[3]);
        QObject::connect(viewer, &vistrel::VistrelWidget::DownloadEnd, [&, output] {
            application.exit(viewer->grabFrame().save(output) ? 0 : 1);
        });
    }
    window.show();
    return application.exec();
}
