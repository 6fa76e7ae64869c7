#include "qt/VistrelWidget.h"

#include "qt/MaterialsWindow.h"
#include "qt/RayTraceDialog.h"
#include "resources/DialogTexts.h"
#include "resources/StringTable.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vistrel {

namespace {

CVistrelCtrl::KeyModifiers KeysOf(const QMouseEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    CVistrelCtrl::KeyModifiers keys;
    keys.shift = modifiers.testFlag(Qt::ShiftModifier);
    keys.control = modifiers.testFlag(Qt::ControlModifier);
    keys.alt = modifiers.testFlag(Qt::AltModifier);
    return keys;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

VistrelWidget::VistrelWidget(QWidget* parent) : QWidget(parent), control_(std::make_unique<CVistrelCtrl>(host_)) {
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole widget
    setMouseTracking(false);
    setMinimumSize(64, 48);
    host_.setDialogs(this);
    control_->setMaterialsViewFactory(this);
    connect(&host_, &QtHost::invalidated, this, qOverload<>(&QWidget::update));
    connect(&host_, &QtHost::staticDownloadEnd, this, &VistrelWidget::StaticDownloadEnd);
    connect(&host_, &QtHost::downloadEnd, this, &VistrelWidget::DownloadEnd);
}

VistrelWidget::~VistrelWidget() {
    host_.setDialogs(nullptr);
    // What the control does while it goes (closing the Materials dialog marks it modified)
    // reaches no one: the window around this widget may be half destroyed already.
    host_.blockSignals(true);
    control_.reset(); // before the host it calls
}

std::unique_ptr<MaterialsDialogView> VistrelWidget::CreateMaterialsView(CMaterialsDialog& dialog) {
    auto view = std::make_unique<QtMaterialsView>(dialog, window());
    materialsWindow_ = view->window();
    return view;
}

MaterialsWindow* VistrelWidget::materialsWindow() const {
    return control_->materialsDialog() != nullptr ? materialsWindow_.data() : nullptr;
}

void VistrelWidget::ShowMaterials() {
    if (MaterialsWindow* open = materialsWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    setDialogmaterial(true);
}

QSize VistrelWidget::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

QPoint VistrelWidget::DevicePosition(const QMouseEvent* event) const {
    const qreal ratio = devicePixelRatioF();
    const QPointF position = event->position();
    return QPoint(qRound(position.x() * ratio), qRound(position.y() * ratio));
}

QImage VistrelWidget::grabFrame() {
    const QSize size = DeviceSize();
    QImage image(size, QImage::Format_RGBA8888);
    if (!control_->OnDraw(size.width(), size.height())) {
        image.fill(Qt::black);
        return image;
    }
    control_->surface().CopyRowsTopDown(image.bits(), static_cast<size_t>(image.bytesPerLine()));
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}

void VistrelWidget::paintEvent(QPaintEvent*) {
    const QImage frame = grabFrame();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), frame);
}

void VistrelWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = DevicePosition(event);
    switch (event->button()) {
    case Qt::LeftButton: control_->OnLButtonDown(at.x(), at.y(), KeysOf(event)); break;
    case Qt::MiddleButton: control_->OnMButtonDown(at.x(), at.y(), KeysOf(event)); break;
    case Qt::RightButton: control_->OnRButtonDown(at.x(), at.y(), KeysOf(event)); break;
    default: break;
    }
}

void VistrelWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = DevicePosition(event);
    control_->OnMouseMove(at.x(), at.y(), KeysOf(event));
}

void VistrelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = DevicePosition(event);
    control_->OnLButtonUp(at.x(), at.y(), KeysOf(event));
}

// One notch of a common wheel is 120 eighths of a degree; touchpads send fractions.
void VistrelWidget::wheelEvent(QWheelEvent* event) {
    control_->OnMouseWheel(static_cast<float>(event->angleDelta().y()) / 120.0f);
    event->accept();
}

void VistrelWidget::showMessage(const std::string& text, MessageIcon icon) {
    const QString title = FromUtf8(resources::LoadDialogText("about.caption"));
    switch (icon) {
    case MessageIcon::Warning: QMessageBox::warning(this, title, QString::fromStdString(text)); break;
    case MessageIcon::Question: QMessageBox::question(this, title, QString::fromStdString(text)); break;
    case MessageIcon::Information: QMessageBox::information(this, title, QString::fromStdString(text)); break;
    }
}

std::optional<std::string> VistrelWidget::askSaveFileName(const std::string& filter, const std::string& defaultExtension) {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFileFilter(filter));
    dialog.setDefaultSuffix(QString::fromStdString(defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void VistrelWidget::showAbout() {
    QMessageBox::about(this, FromUtf8(resources::LoadDialogText("about.caption")),
                       FromUtf8(resources::LoadDialogText("about.version")));
}

void VistrelWidget::runRaytraceDialog() {
    CRayTraceDialog dialog(control_->scene(), DeviceSize(), window());
    dialog.exec();
}

QString QtFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString description = parts[i];
        const qsizetype bracket = description.indexOf('(');
        if (bracket >= 0) description = description.left(bracket).trimmed();
        filters << description + " (" + patterns + ")";
    }
    return filters.join(";;");
}

} // namespace vistrel
