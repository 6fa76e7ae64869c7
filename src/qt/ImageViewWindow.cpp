/*
 * A top-level window paints the render session's picture through a child canvas and offers it as a
 * TGA file or a clipboard image. Each paint asks picture(), which converts the session's bitmap
 * only when its generation number has moved, so PictureChanged() need only schedule a repaint.
 * Saving and copying take the bitmap from the session itself, not the converted image. The stretch
 * mode and the remembered position are variables of the process, so a new view starts with what
 * the last one left there.
 */
#include "qt/ImageViewWindow.h"

#include "qt/DialogUnits.h"
#include "resources/StringIds.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace vistrel {

namespace {

bool stretchToWindowSetting = false;          // Mode 1 at first
QPoint imageViewPosition(-1, -1);             // none closed yet

// A 24-bit bottom-up bitmap as a top-down QImage (a copy).
QImage ToQImage(const ImageBitmap& bitmap) {
    if (bitmap.empty()) return QImage();
    // This QImage reads the bitmap's bytes in place, so it must not outlive the bitmap. The stride
    // is passed because Qt would otherwise work out the row length itself.
    const QImage bottomUp(bitmap.bits.data(), bitmap.width, bitmap.height, BitmapStride(bitmap.width),
                          QImage::Format_BGR888);
    return bottomUp.mirrored(false, true);
}

// A BMP file of a clipboard block: the 14-byte file header in front of the block.
QByteArray BmpFileOf(const std::vector<uint8_t>& dib) {
    constexpr uint32_t kFileHeader = 14, kInfoHeader = 40;
    // A block of 40 header bytes and 48 pixel bytes gives a size of 14 + 88 = 102, with the pixels
    // at 54. That offset holds only for a 40-byte info header with no colour table after it.
    const uint32_t size = kFileHeader + static_cast<uint32_t>(dib.size());
    const uint32_t bitsAt = kFileHeader + kInfoHeader;
    QByteArray file;
    file.reserve(static_cast<qsizetype>(size));
    file.append("BM", 2);
    // The file size, a zero reserved field and the pixel offset go out low byte first whatever the
    // host's byte order: 102 becomes 66 00 00 00 in hex. With "BM" they make up the 14 bytes.
    for (uint32_t value : {size, 0u, bitsAt})
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>(value >> (8 * i)));
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    return file;
}

} // namespace

// The client area: the picture in the current mode.
class CImageViewDialog::Canvas final : public QWidget {
public:
    explicit Canvas(CImageViewDialog& view) : QWidget(&view), view_(view) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        const QImage picture = view_.picture();
        if (picture.isNull()) return;
        QPainter painter(this);
        if (stretchToWindowSetting) painter.drawImage(rect(), picture);
        else painter.drawImage(QPoint(0, 0), picture);
    }

private:
    CImageViewDialog& view_;
};

CImageViewDialog::CImageViewDialog(RenderSession& session, DialogPrompts& prompts, QWidget* owner)
    : QWidget(owner, Qt::Window), session_(session), prompts_(prompts), canvas_(new Canvas(*this)) {
    setWindowTitle(LoadQDialogText("imageview.caption"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    // The menu bar is attached through layout(), so the layout must exist by now. The actions made
    // here are used by SetSaveAndCopyEnabled() below.
    BuildMenus();
    resize(DialogUnitsToPixels(*this, 195, 156));
    if (imageViewPosition.x() != -1) move(imageViewPosition);
    SetSaveAndCopyEnabled(false);
}

QWidget* CImageViewDialog::canvas() const { return canvas_; }

void CImageViewDialog::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(LoadQDialogText("imageview.menu.file"));
    save_ = file->addAction(LoadQDialogText("imageview.menu.saveimage"), this, &CImageViewDialog::SaveImage);
    QMenu* edit = bar->addMenu(LoadQDialogText("imageview.menu.edit"));
    copy_ = edit->addAction(LoadQDialogText("imageview.menu.copy"), this, &CImageViewDialog::CopyToClipboard);
    QMenu* view = bar->addMenu(LoadQDialogText("imageview.menu.view"));
    // An action group is exclusive by default, so checking one mode unchecks the other.
    // setChecked() does not trigger an action, so setting the initial mark runs neither handler.
    auto* modes = new QActionGroup(this);
    mode1_ = view->addAction(LoadQDialogText("imageview.menu.mode1"), this, [this] { SetStretchToWindow(false); });
    mode2_ = view->addAction(LoadQDialogText("imageview.menu.mode2"), this, [this] { SetStretchToWindow(true); });
    for (QAction* mode : {mode1_, mode2_}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    (stretchToWindowSetting ? mode2_ : mode1_)->setChecked(true);
    view->addSeparator();
    correctAspect_ = view->addAction(LoadQDialogText("imageview.menu.correctaspect"), this,
                                     &CImageViewDialog::CorrectAspect); // enabled at opening in either mode
}

void CImageViewDialog::SetSaveAndCopyEnabled(bool enabled) {
    save_->setEnabled(enabled);
    copy_->setEnabled(enabled);
}

void CImageViewDialog::PictureChanged() { canvas_->update(); }

QImage CImageViewDialog::picture() {
    // A picture rebuilt after the generation was read is converted again at the next paint.
    const uint64_t generation = session_.pictureGeneration();
    if (generation == shownGeneration_) return shown_;
    shown_ = session_.WithViewPicture([](const ImageBitmap& bitmap) { return ToQImage(bitmap); });
    // The number stored is the one read before converting. Read afterwards, it could belong to a
    // newer picture than the one converted, and the old image would then stay on screen.
    shownGeneration_ = generation;
    return shown_;
}

void CImageViewDialog::SaveImage() {
    if (picture().isNull()) return;
    const auto chosen = prompts_.chooseSaveFile(this, LoadQString(resources::ids::kFilterTga), "tga");
    if (!chosen) return;
    if (!SaveTga(*chosen)) prompts_.warn(this, LoadQString(resources::ids::kSaveAccessDenied));
}

bool CImageViewDialog::SaveTga(const QString& path) const {
    // A copy, so the file is written without holding the lock the worker needs.
    const ImageBitmap bitmap = session_.WithViewPicture([](const ImageBitmap& shown) { return shown; });
    return SaveBitmapTga(bitmap, path.toStdString());
}

void CImageViewDialog::CopyToClipboard() const {
    const std::vector<uint8_t> dib = session_.WithViewPicture([](const ImageBitmap& shown) { return BitmapDib(shown); });
    if (dib.empty()) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    // Qt decodes the block as a BMP file held in memory. If it cannot, the image is null and the
    // clipboard keeps what it had.
    const QImage image = QImage::fromData(BmpFileOf(dib), "BMP");
    if (!image.isNull()) clipboard->setImage(image);
}

// Sets the mode for the whole process, and checks the menu item too, so the menu stays right when
// the call does not come from it.
void CImageViewDialog::SetStretchToWindow(bool stretch) {
    stretchToWindowSetting = stretch;
    (stretch ? mode2_ : mode1_)->setChecked(true);
    correctAspect_->setEnabled(stretch);
    canvas_->update();
}

void CImageViewDialog::CorrectAspect() {
    const QSize picture = session_.WithViewPicture([](const ImageBitmap& shown) {
        return shown.empty() ? QSize() : QSize(shown.width, shown.height);
    });
    if (picture.isEmpty()) return;
    // Only the width changes. The canvas size is passed besides the window's width because a menu
    // bar inside the window takes height that the picture does not get.
    resize(AspectCorrectWindowWidth(picture.width(), picture.height(), width(), canvas_->width(), canvas_->height()),
           height());
}

bool CImageViewDialog::stretchToWindow() { return stretchToWindowSetting; }
QPoint CImageViewDialog::lastPosition() { return imageViewPosition; }

// pos() counts from the window frame's corner, as move() does in the constructor, so the place
// does not drift from view to view.
void CImageViewDialog::RememberPosition() { imageViewPosition = pos(); }

void CImageViewDialog::closeEvent(QCloseEvent* event) {
    event->ignore(); // the owner closes and destroys the view
    emit closeRequested();
}

void CImageViewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vistrel
