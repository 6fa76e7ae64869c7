#pragma once
// The RayTrace dialog: edits the raytrace options and the output size, optionally names a
// TGA file to write after each render, and starts renders on a worker thread while it stays
// responsive: the status line, the progress bar and the elapsed time follow the render,
// and Close turns into Cancel. The picture goes to the Image View, which the dialog opens
// on demand and which may stay open across renders.
//
// Its values come from the process's remembered settings and the scene's castShadows, and
// go back there when it closes. The worker's reports and its end arrive as posted events
// (the reports coalesced); widgets are touched on the user-interface thread only.
//
// Controls carry their template numbers as object names ("1047", "1066", ...), so the
// dialog can be driven by number.

#include "qt/DialogPrompts.h"
#include "qt/ImageViewWindow.h"
#include "raytrace/RayTraceSettings.h"
#include "raytrace/RenderSession.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vistrel {

class CRayTraceDialog final : public QDialog, private RenderEvents {
    Q_OBJECT
public:
    // `viewSize`: the control's client size, the render size when "View" is chosen.
    CRayTraceDialog(Scene& scene, QSize viewSize, QWidget* parent = nullptr);
    ~CRayTraceDialog() override;

    DialogPrompts& prompts() { return prompts_; }
    RenderSession& session() { return session_; }
    bool rendering() const { return session_.running(); }
    CImageViewDialog* imageView() const { return imageView_; }
    const QString& outputPath() const { return outputPath_; }

    // "Image...": opens the Image View with the kept picture; nothing when one is open.
    void OpenImageView();
    // Hands the view's picture back and destroys the window.
    void CloseImageView();

public slots:
    void accept() override; // "RayTrace": starts a render
    void reject() override; // Close, Esc, the close box: closes, or asks to cancel a render

protected:
    void customEvent(QEvent* event) override;

private:
    // RenderEvents, on the worker thread: each posts an event and returns.
    void ReportsWaiting() override;
    void RenderDone(FinishedRender render) override;

    void BuildControls();
    void LoadFields();
    void ShowViewSize(bool useView);
    void Browse();
    bool ExchangeIntoFields();
    void StoreSettings();
    void SetRendering(bool rendering);
    void ShowReports();
    void EndRender(FinishedRender& render);

    Scene& scene_;
    const QSize viewSize_;
    DialogPrompts prompts_ = DialogPrompts::Interactive();
    RenderSession session_{*this};
    QPointer<CImageViewDialog> imageView_;
    QString outputPath_;

    // The fields the controls exchange with.
    RayTraceSettings fields_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool castShadows_ = true;

    QLineEdit* fileName_;     // 203
    QPushButton* browse_;     // 1044
    QLineEdit* rayDepth_;     // 1047
    QLineEdit* aaDepth_;      // 1035
    QLineEdit* aaFactor_;     // 1036
    QCheckBox* shadows_;      // 1056
    QRadioButton* viewSizeRadio_;   // 1066
    QRadioButton* customSizeRadio_; // 1067
    QLineEdit* widthEdit_;    // 1045
    QLineEdit* heightEdit_;   // 1046
    QLabel* status_;          // 1052
    QLabel* elapsed_;         // 1053
    QProgressBar* progress_;  // 1017
    QPushButton* image_;      // 1081
    QPushButton* start_;      // 1
    QPushButton* close_;      // 2
};

} // namespace vistrel
