#pragma once
// The Image View: a resizable window beside the RayTrace dialog that shows the raytraced
// picture, growing pass by pass while a render runs. Mode 1 draws it at its natural size
// from the top left corner, Mode 2 stretches it over the window; "Correct aspect" gives
// the window the picture's proportions. Its menus save the picture as a TGA file and copy
// it to the clipboard.
//
// The picture itself lives in the dialog's RenderSession (the worker rebuilds it there
// under renderLock); the window reads it under that lock to paint, save and copy. The
// mode and the last position are kept for the whole process.

#include "qt/DialogPrompts.h"
#include "raytrace/RenderSession.h"

#include <QImage>
#include <QWidget>

class QAction;

namespace vistrel {

class CImageViewDialog final : public QWidget {
    Q_OBJECT
public:
    // A window of its own (owned by `owner`, so a modal owner leaves it usable).
    CImageViewDialog(RenderSession& session, DialogPrompts& prompts, QWidget* owner);

    // "Save Image..." and "Copy": grayed at opening and while a render runs.
    void SetSaveAndCopyEnabled(bool enabled);
    // The picture in the session changed: repaint.
    void PictureChanged();

    // The menu commands.
    void SaveImage();
    bool SaveTga(const QString& path) const;
    void CopyToClipboard() const;
    void SetStretchToWindow(bool stretch); // Mode 2 when true, Mode 1 when false
    void CorrectAspect();

    QWidget* canvas() const; // the client area
    QAction* saveAction() const { return save_; }
    QAction* copyAction() const { return copy_; }
    QAction* mode1Action() const { return mode1_; }
    QAction* mode2Action() const { return mode2_; }
    QAction* correctAspectAction() const { return correctAspect_; }

    // The picture as the window shows it (null without one).
    QImage picture();
    // Keeps the window's place for the next view of the process (as it closes).
    void RememberPosition();

    // What the process remembers between views.
    static bool stretchToWindow();
    static QPoint lastPosition(); // (-1, -1) before any view was closed

signals:
    // The close box or the system menu: the owner closes the view.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Enter and Esc do nothing

private:
    class Canvas;
    void BuildMenus();

    RenderSession& session_;
    DialogPrompts& prompts_;
    Canvas* canvas_;
    QAction* save_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* mode1_ = nullptr;
    QAction* mode2_ = nullptr;
    QAction* correctAspect_ = nullptr;
    QImage shown_;                  // the session's picture as last converted
    uint64_t shownGeneration_ = ~uint64_t{0};
};

} // namespace vistrel
