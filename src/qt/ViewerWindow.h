#pragma once
// The desktop viewer: a main window with the control filling it, menus that reach every
// property and method, a status bar that follows the download, and drops of .3dp files.

#include "qt/VistrelWidget.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;

namespace vistrel {

class ViewerWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);

    VistrelWidget& viewer() { return *viewer_; }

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
};

} // namespace vistrel
