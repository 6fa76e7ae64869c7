#include "qt/ViewerWindow.h"

#include "qt/PropertyPageDialog.h"
#include "resources/DialogTexts.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>

namespace vistrel {

namespace {

QString Text(int id) {
    const std::string_view text = resources::LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString DialogText(std::string_view key) {
    const std::string_view text = resources::LoadDialogText(key);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// OLE colours are 0x00BBGGRR; QColor speaks red, green, blue.
QColor ToQColor(uint oleColor) { return QColor(oleColor & 0xFF, (oleColor >> 8) & 0xFF, (oleColor >> 16) & 0xFF); }
uint ToOleColor(const QColor& color) {
    return static_cast<uint>(color.red()) | static_cast<uint>(color.green()) << 8 | static_cast<uint>(color.blue()) << 16;
}

bool IsSceneFile(const QUrl& url) { return url.isLocalFile() && url.toLocalFile().endsWith(".3dp", Qt::CaseInsensitive); }

} // namespace

ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent), viewer_(new VistrelWidget(this)), progress_(new QLabel(this)) {
    setWindowTitle(Text(resources::ids::kControlTypeName));
    setCentralWidget(viewer_);
    setAcceptDrops(true);
    resize(960, 720);
    BuildFileMenu();
    BuildViewMenu();
    BuildInteractionMenu();
    BuildHelpMenu();
    statusBar()->addPermanentWidget(progress_);
    statusBar()->showMessage(Text(kStringStatusEmpty));

    QtHost& host = viewer_->host();
    connect(&host, &QtHost::invalidated, this, &ViewerWindow::UpdateProgress);
    connect(&host, &QtHost::modified, this, &ViewerWindow::SyncMenus);
    connect(&host, &QtHost::errorReported, this, [this](const QString& text) { statusBar()->showMessage(text); });
    connect(&host, &QtHost::statusShown, this, [this](const QString& text) { statusBar()->showMessage(text); });
    connect(viewer_, &VistrelWidget::StaticDownloadEnd, this, [this] { ShowEvent(kStringStatusStaticEnd); });
    connect(viewer_, &VistrelWidget::DownloadEnd, this, [this] {
        ShowEvent(kStringStatusDownloadEnd);
        SyncMenus(); // the file's flags may have changed headlight and friends
    });
    SyncMenus();
}

void ViewerWindow::BuildFileMenu() {
    QMenu* menu = menuBar()->addMenu(Text(kStringMenuFile));
    menu->addAction(Text(kStringMenuOpen), QKeySequence::Open, this, &ViewerWindow::OpenFile);
    menu->addAction(Text(kStringMenuOpenUrl), QKeySequence(Qt::CTRL | Qt::Key_L), this, &ViewerWindow::OpenUrl);
    menu->addSeparator();
    menu->addAction(Text(kStringMenuSave), QKeySequence::Save, this, [this] { viewer_->save(); });
    menu->addAction(Text(kStringMenuSave3dp), this, [this] { viewer_->save3DP(QString()); });
    menu->addAction(Text(kStringMenuSave3ds), this, [this] { viewer_->save3DS(QString()); });
    menu->addSeparator();
    menu->addAction(Text(kStringMenuRaytrace), QKeySequence(Qt::CTRL | Qt::Key_R), this, [this] { viewer_->raytrace(); });
    menu->addAction(Text(kStringMenuProperties), this, [this] {
        PropertyPageDialog page(*viewer_, this);
        page.exec();
        SyncMenus();
    });
    menu->addSeparator();
    menu->addAction(Text(kStringMenuQuit), QKeySequence::Quit, this, &QWidget::close);
}

QAction* ViewerWindow::AddToggle(QMenu* menu, int textId, bool (VistrelWidget::*get)() const,
                                 void (VistrelWidget::*set)(bool)) {
    QAction* action = menu->addAction(Text(textId));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, set](bool on) { (viewer_->*set)(on); });
    toggles_.emplace_back(action, get);
    return action;
}

void ViewerWindow::BuildViewMenu() {
    QMenu* menu = menuBar()->addMenu(Text(kStringMenuView));
    QMenu* modes = menu->addMenu(Text(kStringMenuDrawingMode));
    drawingModes_ = new QActionGroup(this);
    const char* modeTexts[4] = {"proppage.polymode.points", "proppage.polymode.wireframe", "proppage.polymode.shaded",
                                "proppage.polymode.textured"};
    for (int mode = 0; mode < 4; ++mode) {
        QAction* action = modes->addAction(DialogText(modeTexts[mode]), this, [this, mode] { viewer_->setPolymode(mode); });
        action->setCheckable(true);
        action->setData(mode);
        action->setShortcut(QKeySequence(Qt::Key_1 + mode));
        drawingModes_->addAction(action);
    }
    AddToggle(menu, kStringMenuSmooth, &VistrelWidget::shademode, &VistrelWidget::setShademode);
    AddToggle(menu, kStringMenuCulling, &VistrelWidget::backfaceculling, &VistrelWidget::setBackfaceculling);
    AddToggle(menu, kStringMenuDither, &VistrelWidget::dither, &VistrelWidget::setDither);
    AddToggle(menu, kStringMenuAntialias, &VistrelWidget::antialiase, &VistrelWidget::setAntialiase);
    AddToggle(menu, kStringMenuHeadlight, &VistrelWidget::headlight, &VistrelWidget::setHeadlight);
    AddToggle(menu, kStringMenuTextureInterpolation, &VistrelWidget::textureinterpolation,
              &VistrelWidget::setTextureinterpolation);
    menu->addSeparator();
    menu->addAction(Text(kStringMenuBackground), this,
                    [this] { ChooseColor(&VistrelWidget::backgroundcolor, &VistrelWidget::setBackgroundcolor); });
    menu->addAction(Text(kStringMenuAmbient), this,
                    [this] { ChooseColor(&VistrelWidget::ambientlight, &VistrelWidget::setAmbientlight); });
    menu->addSeparator();
    menu->addAction(Text(kStringMenuMaterials), QKeySequence(Qt::CTRL | Qt::Key_M), this, [this] { viewer_->ShowMaterials(); });
    menu->addSeparator();
    menu->addAction(Text(kStringMenuResetView), QKeySequence(Qt::Key_Home), this, [this] { viewer_->control().ResetView(); });
}

void ViewerWindow::BuildInteractionMenu() {
    QMenu* menu = menuBar()->addMenu(Text(kStringMenuInteraction));
    QMenu* modes = menu->addMenu(Text(kStringMenuSelectionMode));
    selectionModes_ = new QActionGroup(this);
    const int modeTexts[5] = {kStringMenuSelectGlide, kStringMenuSelectMaterial, kStringMenuSelectPan,
                              kStringMenuSelectMove, kStringMenuSelectLook};
    for (int mode = 0; mode < 5; ++mode) {
        QAction* action = modes->addAction(Text(modeTexts[mode]), this, [this, mode] { viewer_->setSelectionmode(mode); });
        action->setCheckable(true);
        action->setData(mode);
        action->setShortcut(QKeySequence(Qt::Key_5 + mode));
        selectionModes_->addAction(action);
    }
    menu->addAction(Text(kStringMenuGlideDuration), this, &ViewerWindow::ChooseGlideDuration);
    menu->addAction(Text(kStringMenuDownloadTimeout), this, &ViewerWindow::ChooseDownloadTimeout);
}

void ViewerWindow::BuildHelpMenu() {
    QMenu* menu = menuBar()->addMenu(Text(kStringMenuHelp));
    menu->addAction(Text(kStringMenuAbout), this, [this] { viewer_->AboutBox(); });
}

void ViewerWindow::ChooseColor(uint (VistrelWidget::*get)() const, void (VistrelWidget::*set)(uint)) {
    const QColor chosen = QColorDialog::getColor(ToQColor((viewer_->*get)()), this);
    if (chosen.isValid()) (viewer_->*set)(ToOleColor(chosen));
}

void ViewerWindow::OpenFile() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), QString(), QtFileFilter(std::string(resources::LoadString(resources::ids::kFilter3dp))));
    if (!chosen.isEmpty()) viewer_->setFilename(chosen);
}

void ViewerWindow::OpenUrl() {
    bool accepted = false;
    const QString location = QInputDialog::getText(this, Text(kStringOpenUrlTitle), Text(kStringOpenUrlLabel),
                                                   QLineEdit::Normal, viewer_->filename(), &accepted);
    if (accepted && !location.trimmed().isEmpty()) viewer_->setFilename(location.trimmed());
}

void ViewerWindow::ChooseGlideDuration() {
    bool accepted = false;
    const int milliseconds = QInputDialog::getInt(this, Text(kStringGlideTitle), Text(kStringGlideLabel),
                                                  viewer_->lookatdurationms(), 0, 600000, 100, &accepted);
    if (accepted) viewer_->setLookatdurationms(milliseconds);
}

void ViewerWindow::ChooseDownloadTimeout() {
    bool accepted = false;
    DownloadLimits limits = viewer_->host().downloadLimits();
    const int seconds = QInputDialog::getInt(this, Text(kStringDownloadTimeoutTitle), Text(kStringDownloadTimeoutLabel),
                                             limits.timeoutSeconds, 1, 86400, 1, &accepted);
    if (!accepted) return;
    limits.timeoutSeconds = seconds;
    viewer_->host().setDownloadLimits(limits); // for the downloads started from now on
}

// The menus show the properties as they are (a file's flags or the property page may
// have changed them).
void ViewerWindow::SyncMenus() {
    for (const auto& [action, get] : toggles_) action->setChecked((viewer_->*get)());
    for (QAction* action : drawingModes_->actions()) action->setChecked(action->data().toInt() == viewer_->polymode());
    for (QAction* action : selectionModes_->actions())
        action->setChecked(action->data().toInt() == viewer_->selectionmode());
}

void ViewerWindow::UpdateProgress() {
    const CVistrelCtrl& control = viewer_->control();
    const Scene& scene = control.scene();
    int32_t applied = 0;
    for (const auto& object : scene.objects)
        for (const SplitGroup& group : object->groups) applied += group.appliedIndex + 1;
    // The counts of the running download; once it has ended, the last ones seen.
    if (const CModelPathProperty* download = control.modelDownload()) {
        bytesReceived_ = download->cache().GetLength();
        bytesTotal_ = download->announcedLength();
    }
    const uint64_t received = bytesReceived_, total = bytesTotal_;
    if (control.modelDownload() == nullptr && scene.objectCount() == 0) {
        progress_->clear();
        return;
    }
    const std::string text = resources::FormatString(
        kStringStatusDownload, {std::to_string(received), total ? std::to_string(total) : std::string("?"),
                                std::to_string(applied), std::to_string(std::max(scene.totalSplits, applied)),
                                std::to_string(scene.textureCount())});
    progress_->setText(QString::fromStdString(text));
}

void ViewerWindow::ShowEvent(int textId) {
    statusBar()->showMessage(Text(textId));
    UpdateProgress();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && IsSceneFile(urls.front())) event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !IsSceneFile(urls.front())) return;
    viewer_->setFilename(urls.front().toLocalFile());
    event->acceptProposedAction();
}

} // namespace vistrel
