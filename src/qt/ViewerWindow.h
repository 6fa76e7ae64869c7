#pragma once
// The desktop viewer: a main window with the control filling it, menus that reach every
// property and method, a status bar that follows the download, and drops of .3dp files.

#include "qt/VistrelWidget.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QProgressBar;
class QTimer;
class QMenu;

namespace vistrel {

class ViewerWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);

    VistrelWidget& viewer() { return *viewer_; }

    // Opens a scene as File > Open does: a local file that is not there is reported and the
    // scene on screen stays; otherwise the title names the file and the status bar follows
    // the download from its first byte.
    void Open(const QString& location);

    // How a location is handed to the viewer once Open has checked it; by default
    // viewer().setFilename. The `vistrel view` command routes it through its model
    // converter, so File > Open and drops take any model too.
    using Opener = std::function<void(const QString&)>;
    void setOpener(Opener opener) { opener_ = std::move(opener); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildFileMenu();
    void BuildViewMenu();
    void BuildInteractionMenu();
    void BuildHelpMenu();
    QAction* AddToggle(QMenu* menu, int textId, bool (VistrelWidget::*get)() const, void (VistrelWidget::*set)(bool));
    void ChooseColor(uint (VistrelWidget::*get)() const, void (VistrelWidget::*set)(uint));
    void OpenFile();
    void OpenUrl();
    void ChooseGlideDuration();
    void ChooseDownloadTimeout();
    void SyncMenus();
    void UpdateProgress();
    void ShowBusy(bool downloading, uint64_t received, uint64_t total);
    void ShowStatus(const QString& text);
    void ShowEvent(int textId);

    VistrelWidget* viewer_;
    QLabel* progress_;
    QActionGroup* drawingModes_ = nullptr;
    QActionGroup* selectionModes_ = nullptr;
    std::vector<std::pair<QAction*, bool (VistrelWidget::*)() const>> toggles_;
    uint64_t bytesReceived_ = 0;
    uint64_t bytesTotal_ = 0;
    int problemsSinceScene_ = 0; // errors reported since the base scene arrived
    QString lastProblem_;
    QString openedLocation_;    // what Open was last given
    bool sceneArrived_ = false; // the base scene of the location last opened
    QString causeOfNoScene_; // the first error while no base scene has arrived: why, for those after it
    QProgressBar* busy_;       // the download's bytes, or busy while their total is unknown
    QTimer* downloadWatch_;    // follows a download between the control's repaints
    QLabel* statusText_ = nullptr; // what the viewer last said: the download, a pick, an error
    Opener opener_;
};

} // namespace vistrel
