/*
 * Puts a CVistrelCtrl into a Qt widget. Properties and methods forward to the control, mouse input
 * reaches it in device pixels, and painting has it draw off-screen before the picture is copied to
 * the screen. In the other direction, QtHost signals bring repaint requests and download news to
 * the widget, and the nested Dialogs object opens the message boxes, file dialog and windows the
 * control asks for. The host and Dialogs have to exist before the control is wired to them, and
 * the destructor takes the control down while both are still there.
 */
#include "qt/VistrelWidget.h"

#include "qt/ForeignGlGuard.h"
#include "qt/MaterialsWindow.h"
#include "qt/RayTraceDialog.h"
#include "resources/DialogTexts.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

namespace vistrel {

namespace {

// Reads the modifiers stored in the event, not the keyboard's present state, so an event handled
// late still carries the keys held when it was made.
CVistrelCtrl::KeyModifiers KeysOf(const QMouseEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    CVistrelCtrl::KeyModifiers keys;
    keys.shift = modifiers.testFlag(Qt::ShiftModifier);
    keys.control = modifiers.testFlag(Qt::ControlModifier);
    keys.alt = modifiers.testFlag(Qt::AltModifier);
    return keys;
}

// A string_view need not end in a zero byte, so its length goes along with the pointer.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// The dialogs the control's methods open, with the widget's window as their parent.
class VistrelWidget::Dialogs final : public HostDialogs, public MaterialsViewFactory {
public:
    // Runs while the widget is still being constructed, so it may only store the reference and
    // must not call into the widget.
    explicit Dialogs(VistrelWidget& widget) : widget_(widget) {}
    void showMessage(const std::string& text, MessageIcon icon) override;
    std::optional<std::string> askSaveFileName(const std::string& filter, const std::string& defaultExtension) override;
    void showAbout() override;
    void runRaytraceDialog() override;
    std::unique_ptr<MaterialsDialogView> CreateMaterialsView(CMaterialsDialog& dialog) override;

    // A QPointer does not own the window and turns null by itself when the window is deleted.
    QPointer<MaterialsWindow> materialsWindow; // the last one made

private:
    VistrelWidget& widget_;
};

// The control is built from *host_, so the host must be made first.
VistrelWidget::VistrelWidget(QWidget* parent)
    : QWidget(parent), host_(std::make_unique<QtHost>()), dialogs_(std::make_unique<Dialogs>(*this)),
      control_(std::make_unique<CVistrelCtrl>(*host_)) {
    // Qt then skips erasing the background before a paint, so a pixel left undrawn would keep
    // stale content.
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole widget
    // Move events therefore arrive only while a button is held.
    setMouseTracking(false);
    setMinimumSize(64, 48);
    // One Dialogs object serves two roles: the host gets its message and file dialogs, the control
    // its factory for the Materials view.
    host_->setDialogs(dialogs_.get());
    control_->setMaterialsViewFactory(dialogs_.get());
    // update() is overloaded, and qOverload<>() picks the form without arguments. It only
    // schedules a paint, so several invalidations in a row can end in one paintEvent.
    connect(host_.get(), &QtHost::invalidated, this, qOverload<>(&QWidget::update));
    // The host's signals are connected straight to the widget's own, which re-emit them without a
    // slot in between.
    connect(host_.get(), &QtHost::staticDownloadEnd, this, &VistrelWidget::StaticDownloadEnd);
    connect(host_.get(), &QtHost::downloadEnd, this, &VistrelWidget::DownloadEnd);
}

VistrelWidget::~VistrelWidget() {
    // Only the host loses its dialogs here. The control keeps its view factory, which stays valid
    // because dialogs_ is a member and is destroyed after this body has run.
    host_->setDialogs(nullptr);
    // What the control does while it goes (closing the Materials dialog marks it modified)
    // reaches no one: the window around this widget may be half destroyed already.
    host_->blockSignals(true);
    control_.reset(); // before the host it calls
}

// The control decides whether the dialog is open; the stored pointer alone could still name a
// window that outlived its dialog.
MaterialsWindow* VistrelWidget::materialsWindow() const {
    return control_->materialsDialog() != nullptr ? dialogs_->materialsWindow.data() : nullptr;
}

void VistrelWidget::ShowMaterials() {
    if (MaterialsWindow* open = materialsWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    setDialogmaterial(true);
}

// None of these values is cached in the widget. Each getter asks the control, so a change the
// control makes itself is seen at the next read. Strings cross as UTF-8.
QString VistrelWidget::filename() const { return QString::fromStdString(control_->filename()); }
void VistrelWidget::setFilename(const QString& name) { control_->setFilename(name.toStdString()); }
bool VistrelWidget::textureinterpolation() const { return control_->textureinterpolation(); }
void VistrelWidget::setTextureinterpolation(bool on) { control_->setTextureinterpolation(on); }
bool VistrelWidget::dither() const { return control_->dither(); }
void VistrelWidget::setDither(bool on) { control_->setDither(on); }
bool VistrelWidget::antialiase() const { return control_->antialiase(); }
void VistrelWidget::setAntialiase(bool on) { control_->setAntialiase(on); }
bool VistrelWidget::headlight() const { return control_->headlight(); }
void VistrelWidget::setHeadlight(bool on) { control_->setHeadlight(on); }
bool VistrelWidget::backfaceculling() const { return control_->backfaceculling(); }
void VistrelWidget::setBackfaceculling(bool on) { control_->setBackfaceculling(on); }
bool VistrelWidget::shademode() const { return control_->shademode(); }
void VistrelWidget::setShademode(bool smooth) { control_->setShademode(smooth); }
int VistrelWidget::polymode() const { return control_->polymode(); }
void VistrelWidget::setPolymode(int mode) { control_->setPolymode(mode); }
int VistrelWidget::lookatdurationms() const { return control_->lookatdurationms(); }
void VistrelWidget::setLookatdurationms(int milliseconds) { control_->setLookatdurationms(milliseconds); }
// Colours pass through unconverted in OLE order, with red in the low byte: pure red is 0x000000FF,
// where a QRgb would have 0xFFFF0000.
uint VistrelWidget::backgroundcolor() const { return control_->backgroundcolor(); }
void VistrelWidget::setBackgroundcolor(uint oleColor) { control_->setBackgroundcolor(oleColor); }
uint VistrelWidget::ambientlight() const { return control_->ambientlight(); }
void VistrelWidget::setAmbientlight(uint oleColor) { control_->setAmbientlight(oleColor); }
bool VistrelWidget::dialogmaterial() const { return control_->dialogmaterial(); }
void VistrelWidget::setDialogmaterial(bool shown) { control_->setDialogmaterial(shown); }
int VistrelWidget::selectionmode() const { return control_->selectionmode(); }
void VistrelWidget::setSelectionmode(int mode) { control_->setSelectionmode(mode); }

bool VistrelWidget::save3DS(const QString& path) { return control_->save3DS(path.toStdString()); }
bool VistrelWidget::save3DP(const QString& path) { return control_->save3DP(path.toStdString()); }
void VistrelWidget::raytrace() { control_->raytrace(); }
bool VistrelWidget::save() { return control_->save(); }
void VistrelWidget::AboutBox() { control_->AboutBox(); }

QSize VistrelWidget::sizeHint() const { return QSize(400, 300); }

// Logical size times the screen's ratio, rounded to whole pixels: a width of 401 at ratio 1.5 is
// 601.5 and becomes 602. The drawn frame and the raytrace dialog both take their size from here.
QSize VistrelWidget::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

// Uses the same ratio as DeviceSize, so a click lands on the matching pixel of the drawn frame.
// The fractional position is scaled before rounding: 10.4 at ratio 1.5 gives 15.6 and so 16, where
// rounding first would give 15.
QPoint VistrelWidget::DevicePosition(const QMouseEvent* event) const {
    const qreal ratio = devicePixelRatioF();
    const QPointF position = event->position();
    return QPoint(qRound(position.x() * ratio), qRound(position.y() * ratio));
}

// Draws the view anew on each call; no earlier picture is kept.
QImage VistrelWidget::grabFrame() {
    const QSize size = DeviceSize();
    // This format fixes the byte order in memory as R, G, B, A on every platform, and has to match
    // what CopyRowsTopDown writes.
    QImage image(size, QImage::Format_RGBA8888);
    // Lives until the function returns, so it spans both the drawing and the copying of the rows.
    const ForeignGlGuard keepProgramsGl;
    // A new QImage has uninitialised pixels, so a failed draw must fill it before it is returned.
    if (!control_->OnDraw(size.width(), size.height())) {
        image.fill(Qt::black);
        return image;
    }
    control_->surface().CopyRowsTopDown(image.bits(), static_cast<size_t>(image.bytesPerLine()));
    // Marks the pixels as device pixels: an 800x600 image at ratio 2 is then painted as 400x300
    // and fits the widget exactly.
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}

void VistrelWidget::paintEvent(QPaintEvent*) {
    const QImage frame = grabFrame();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), frame);
    // Where nothing can be drawn (no usable OSMesa, a size it refuses), the view says why
    // for as long as it lasts: the status bar moves on to the download's news.
    if (!control_->surface().ready()) {
        // White shows up on the black frame that a failed draw returns.
        painter.setPen(Qt::white);
        // The margin of 12 on each side leaves 376x276 of a 400x300 widget for the wrapped text.
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(control_->drawError()));
    }
}

void VistrelWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = DevicePosition(event);
    const ForeignGlGuard keepProgramsGl; // a click may pick, which draws
    switch (event->button()) {
    case Qt::LeftButton: control_->OnLButtonDown(at.x(), at.y(), KeysOf(event)); break;
    case Qt::MiddleButton: control_->OnMButtonDown(at.x(), at.y(), KeysOf(event)); break;
    case Qt::RightButton: control_->OnRButtonDown(at.x(), at.y(), KeysOf(event)); break;
    default: break;
    }
}

void VistrelWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = DevicePosition(event);
    const ForeignGlGuard keepProgramsGl;
    // No button is passed along, so the control can tell a drag only from the press and release
    // calls before it.
    control_->OnMouseMove(at.x(), at.y(), KeysOf(event));
}

void VistrelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // button() is the one just let go. Only the left button has a release call in the control, so
    // the others end here.
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = DevicePosition(event);
    const ForeignGlGuard keepProgramsGl;
    control_->OnLButtonUp(at.x(), at.y(), KeysOf(event));
}

// One notch of a common wheel is 120 eighths of a degree; touchpads send fractions.
void VistrelWidget::wheelEvent(QWheelEvent* event) {
    // One notch forward gives 1.0, half a notch back (-60) gives -0.5.
    control_->OnMouseWheel(static_cast<float>(event->angleDelta().y()) / 120.0f);
    // An accepted event does not travel on to the parent, so a scroll area around the widget does
    // not scroll as well.
    event->accept();
}

void VistrelWidget::Dialogs::showMessage(const std::string& text, MessageIcon icon) {
    // Titled as the window it speaks for (the About box's caption is for the About box).
    QString title = widget_.window()->windowTitle();
    if (title.isEmpty()) title = FromUtf8(resources::LoadString(resources::ids::kControlTypeName));
    // Each of these calls runs its own event loop and returns once the box is closed, so other
    // events go on being handled while the caller waits.
    switch (icon) {
    case MessageIcon::Warning: QMessageBox::warning(&widget_, title, QString::fromStdString(text)); break;
    case MessageIcon::Question: QMessageBox::question(&widget_, title, QString::fromStdString(text)); break;
    case MessageIcon::Information: QMessageBox::information(&widget_, title, QString::fromStdString(text)); break;
    }
}

std::optional<std::string> VistrelWidget::Dialogs::askSaveFileName(const std::string& filter,
                                                                   const std::string& defaultExtension) {
    QFileDialog dialog(&widget_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFileFilter(filter));
    // Added to a name typed without an extension: "scene" with "3dp" becomes "scene.3dp".
    dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    // Cancelling gives nullopt, so the caller never gets an empty name in place of a refusal.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void VistrelWidget::Dialogs::showAbout() {
    QMessageBox::about(&widget_, FromUtf8(resources::LoadDialogText("about.caption")),
                       FromUtf8(resources::LoadDialogText("about.version")));
}

void VistrelWidget::Dialogs::runRaytraceDialog() {
    // Given the size in device pixels, so the dialog works with the same pixel dimensions as the
    // view on screen.
    CRayTraceDialog dialog(widget_.control().scene(), widget_.DeviceSize(), widget_.window());
    dialog.exec();
}

std::unique_ptr<MaterialsDialogView> VistrelWidget::Dialogs::CreateMaterialsView(CMaterialsDialog& dialog) {
    auto view = std::make_unique<QtMaterialsView>(dialog, widget_.window());
    // Noted before the view is handed over: the caller owns it from then on, and this pointer is
    // the widget's only way to the window.
    materialsWindow = view->window();
    return view;
}

QString QtFileFilter(const std::string& filter) {
    // Skipping empty parts drops the closing "||". It would drop an empty description or pattern
    // too and shift the pairs after it, so both halves of a pair must have text.
    const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    // Walks description and pattern in pairs; a last part without a partner is left out, and an
    // empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString description = parts[i];
        const qsizetype bracket = description.indexOf('(');
        // Cuts patterns the description already shows, so "Scenes (*.3dp)" with "*.3dp" becomes
        // "Scenes (*.3dp)" and does not list them twice.
        if (bracket >= 0) description = description.left(bracket).trimmed();
        filters << description + " (" + patterns + ")";
    }
    return filters.join(";;");
}

} // namespace vistrel
