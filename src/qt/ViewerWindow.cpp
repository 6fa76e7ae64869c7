#include "qt/ViewerWindow.h"

#include "interaction/DragNavigation.h"

#include "qt/PropertyPageDialog.h"
#include "resources/DialogTexts.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"
#include "scene/Location.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace vistrel {

namespace {

QString Text(int id) {
    const std::string_view text = resources::LoadString(id);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// OLE colours are 0x00BBGGRR; QColor speaks red, green, blue.
QColor ToQColor(uint oleColor) { return QColor(oleColor & 0xFF, (oleColor >> 8) & 0xFF, (oleColor >> 16) & 0xFF); }
// The reverse of ToQColor(); alpha is dropped. Red 255, green 128, blue 0 gives 0x000080FF.
uint ToOleColor(const QColor& color) {
    return static_cast<uint>(color.red()) | static_cast<uint>(color.green()) << 8 | static_cast<uint>(color.blue()) << 16;
}

// A dropped file is opened whatever its kind: a scene streams, a model is converted when
// the window has an opener that converts, and anything else is refused by the download.
bool IsDroppableFile(const QUrl& url) { return url.isLocalFile(); }

// The file's own name, for the title bar.
QString ShownName(const QString& location) {
    const QString path = LocationScheme(location.toStdString()) ? QUrl(location).path() : location;
    const QString name = QFileInfo(QString(path).replace('\\', '/')).fileName();
    return name.isEmpty() ? location : name;
}

constexpr int kDownloadWatchMs = 250;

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
    // The status is a label of the bar's own, not a temporary message: hovering a menu
    // clears those, and what the download said would be lost.
    statusText_ = new QLabel(this);
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(progress_);
    busy_ = new QProgressBar(this);
    busy_->setMaximumWidth(160);
    busy_->setTextVisible(false);
    busy_->hide();
    statusBar()->addPermanentWidget(busy_);
    downloadWatch_ = new QTimer(this);
    downloadWatch_->setInterval(kDownloadWatchMs);
    connect(downloadWatch_, &QTimer::timeout, this, &ViewerWindow::UpdateProgress);
    ShowStatus(Text(kStringStatusEmpty));

    QtHost& host = viewer_->host();
    connect(&host, &QtHost::invalidated, this, &ViewerWindow::UpdateProgress);
    connect(&host, &QtHost::modified, this, &ViewerWindow::SyncMenus);
    connect(&host, &QtHost::errorReported, this, [this](const QString& text) {
        ++problemsSinceScene_;
        lastProblem_ = text;
        // A stream cut short is reported after what cut it (a timeout, a refused answer):
        // before the scene has arrived, the first reason stays in view.
        if (!sceneArrived_ && causeOfNoScene_.isEmpty()) causeOfNoScene_ = text;
        // A model that could not be converted never reached the viewer: the title names
        // the scene still on screen again.
        if (!sceneArrived_ && viewer_->filename() != openedLocation_ && !viewer_->filename().isEmpty())
            setWindowTitle(QString::fromStdString(
                resources::FormatString(kStringWindowTitle, {ShownName(viewer_->filename()).toStdString()})));
        ShowStatus(sceneArrived_ || causeOfNoScene_ == text ? text : causeOfNoScene_ + "; " + text);
    });
    connect(&host, &QtHost::statusShown, this, [this](const QString& text) { ShowStatus(text); });
    connect(viewer_, &VistrelWidget::StaticDownloadEnd, this, [this] {
        problemsSinceScene_ = 0;
        sceneArrived_ = true;
        ShowEvent(kStringStatusStaticEnd);
    });
    connect(viewer_, &VistrelWidget::DownloadEnd, this, [this] {
        // The end of the downloads is not called complete when something did not arrive.
        if (problemsSinceScene_ == 0) {
            ShowEvent(kStringStatusDownloadEnd);
        } else {
            ShowStatus(QString::fromStdString(resources::FormatString(
                kStringStatusDownloadEndWithProblems, {std::to_string(problemsSinceScene_), lastProblem_.toStdString()})));
            UpdateProgress();
        }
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
        page.setOpener([this](const QString& location) { Open(location); });
        page.exec();
        SyncMenus();
    });
    menu->addSeparator();
    menu->addAction(Text(kStringMenuQuit), QKeySequence::Quit, this, &QWidget::close);
}

// Adds a checkable item tied to one boolean property. The setter goes into the click handler, and
// the getter is kept in toggles_, where SyncMenus() uses it to refresh the mark. A new switch
// therefore needs just one call to this method.
QAction* ViewerWindow::AddToggle(QMenu* menu, int textId, bool (VistrelWidget::*get)() const,
                                 void (VistrelWidget::*set)(bool)) {
    QAction* action = menu->addAction(Text(textId));
    action->setCheckable(true);
    // triggered fires on a user's action but not on setChecked(), so SyncMenus() can update the
    // marks without calling the setters again.
    connect(action, &QAction::triggered, this, [this, set](bool on) { (viewer_->*set)(on); });
    toggles_.emplace_back(action, get);
    return action;
}

void ViewerWindow::BuildViewMenu() {
    QMenu* menu = menuBar()->addMenu(Text(kStringMenuView));
    QMenu* modes = menu->addMenu(Text(kStringMenuDrawingMode));
    drawingModes_ = new QActionGroup(this);
    // The property page numbers its list from 0 ("0 - Points"); the menu shows its keys, 1 to 4.
    const int modeTexts[4] = {kStringMenuModePoints, kStringMenuModeWireframe, kStringMenuModeShaded,
                              kStringMenuModeTextured};
    for (int mode = 0; mode < 4; ++mode) {
        QAction* action = modes->addAction(Text(modeTexts[mode]), this, [this, mode] { viewer_->setPolymode(mode); });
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
    const int modeTexts[kSelectionModeCount] = {kStringMenuSelectGlide, kStringMenuSelectMaterial,
                                                kStringMenuSelectPan,   kStringMenuSelectMove,
                                                kStringMenuSelectLook,  kStringMenuSelectOrbit};
    for (int mode = 0; mode < kSelectionModeCount; ++mode) {
        QAction* action = modes->addAction(Text(modeTexts[mode]), this, [this, mode] { viewer_->setSelectionmode(mode); });
        action->setCheckable(true);
        action->setData(mode);
        // Keys 5 to 9 for the modes of old, 0 for orbit.
        action->setShortcut(QKeySequence(mode < 5 ? Qt::Key_5 + mode : Qt::Key_0));
        selectionModes_->addAction(action);
    }
    menu->addAction(Text(kStringMenuGlideDuration), this, &ViewerWindow::ChooseGlideDuration);
    menu->addAction(Text(kStringMenuDownloadTimeout), this, &ViewerWindow::ChooseDownloadTimeout);
}

void ViewerWindow::BuildHelpMenu() {
    QMenu* menu = menuBar()->addMenu(Text(kStringMenuHelp));
    menu->addAction(Text(kStringMenuAbout), this, [this] { viewer_->AboutBox(); });
}

// Getter and setter are passed as member pointers, so background and ambient colour share this
// code. The dialog opens on the current colour.
void ViewerWindow::ChooseColor(uint (VistrelWidget::*get)() const, void (VistrelWidget::*set)(uint)) {
    const QColor chosen = QColorDialog::getColor(ToQColor((viewer_->*get)()), this);
    // A cancelled dialog returns an invalid colour, and the property is then left unset.
    if (chosen.isValid()) (viewer_->*set)(ToOleColor(chosen));
}

void ViewerWindow::Open(const QString& location) {
    // A location on this machine, resolved as the download will resolve it, that names no file.
    const std::optional<std::string> local = viewer_->host().localPathOf(location.toStdString());
    if (local && !QFileInfo(QString::fromStdString(*local)).isFile()) {
        // "The scene on screen stays" only when there is one.
        const int textId = viewer_->control().scene().objectCount() > 0 ? kStringStatusNoSuchFile : kStringNoSuchInputFile;
        ShowStatus(QString::fromStdString(resources::FormatString(textId, {location.toStdString()})));
        return;
    }
    setWindowTitle(QString::fromStdString(resources::FormatString(kStringWindowTitle, {ShownName(location).toStdString()})));
    ShowStatus(QString::fromStdString(resources::FormatString(kStringStatusOpening, {location.toStdString()})));
    bytesReceived_ = bytesTotal_ = 0;
    sceneArrived_ = false;
    causeOfNoScene_.clear();
    openedLocation_ = location;
    if (opener_) opener_(location);
    else viewer_->setFilename(location);
    downloadWatch_->start();
    UpdateProgress();
}

void ViewerWindow::OpenFile() {
    // The scenes first, as the control's filter gives them, then the models the converter reads.
    const QString filter = QtFileFilter(std::string(resources::LoadString(resources::ids::kFilter3dp))) + ";;" +
                           Text(kStringFilterModels) + ";;" + Text(kStringFilterAllFiles);
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!chosen.isEmpty()) Open(chosen);
}

void ViewerWindow::OpenUrl() {
    bool accepted = false;
    const QString location = QInputDialog::getText(this, Text(kStringOpenUrlTitle), Text(kStringOpenUrlLabel),
                                                   QLineEdit::Normal, viewer_->filename(), &accepted);
    if (accepted && !location.trimmed().isEmpty()) Open(location.trimmed());
}

void ViewerWindow::ChooseGlideDuration() {
    bool accepted = false;
    // The dialog limits the value to 0 to 600000 ms, which is ten minutes, in steps of 100. Since
    // 0 is a valid answer, the accepted flag and not the number tells whether the user confirmed.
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
    // The stored getters are called on the widget, so the marks show what it reports, even where a
    // setter did not take the value as given.
    for (const auto& [action, get] : toggles_) action->setChecked((viewer_->*get)());
    // Each action is set by comparing its stored number with the property. A value that matches
    // none leaves the whole group unmarked.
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
    ShowBusy(control.downloadsRunning(), received, total);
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

// The bar runs busy until the file's length is known, then fills with its bytes; it goes
// when nothing is downloading any more.
void ViewerWindow::ShowBusy(bool downloading, uint64_t received, uint64_t total) {
    if (!downloading) {
        downloadWatch_->stop();
        busy_->hide();
        return;
    }
    constexpr uint64_t kSteps = 1000;
    busy_->setRange(0, total == 0 ? 0 : static_cast<int>(kSteps));
    if (total != 0) busy_->setValue(static_cast<int>(std::min(received, total) * kSteps / total));
    busy_->show();
}

void ViewerWindow::ShowStatus(const QString& text) {
    statusText_->setText(text);
    statusText_->setToolTip(text); // the whole of a line too long for the bar
}

void ViewerWindow::ShowEvent(int textId) {
    ShowStatus(Text(textId));
    UpdateProgress();
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && IsDroppableFile(urls.front())) event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !IsDroppableFile(urls.front())) return;
    Open(urls.front().toLocalFile());
    event->acceptProposedAction();
}

} // namespace vistrel
