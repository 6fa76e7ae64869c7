/*
 * Lets the user set up a ray trace, runs it through session_ and shows its progress and picture.
 * accept reads the edits and starts the render; the worker's ReportsWaiting and RenderDone only
 * post events, so widgets are touched in customEvent on the dialog's own thread. EndRender joins
 * the worker and gives the controls back. reject has two roles: during a render it asks to cancel,
 * otherwise it stores the settings and closes.
 */
#include "qt/RayTraceDialog.h"

#include "qt/DialogUnits.h"
#include "qt/ImageViewWindow.h"
#include "scene/Scene.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrel {

namespace {

// The worker's new reports wait (coalesced: one event until they are taken).
class ReportsEvent final : public QEvent {
public:
    static Type EventType() {
        static const auto type = static_cast<Type>(registerEventType());
        return type;
    }
    ReportsEvent() : QEvent(EventType()) {}
};

// WM_RAYTRACE_DONE: the render has ended; carries the picture when no view was open.
class RaytraceDoneEvent final : public QEvent {
public:
    static Type EventType() {
        static const auto type = static_cast<Type>(registerEventType());
        return type;
    }
    // The render is moved in and stays modifiable, so EndRender works on the event's own copy
    // without duplicating the picture.
    explicit RaytraceDoneEvent(FinishedRender render) : QEvent(EventType()), render(std::move(render)) {}
    FinishedRender render;
};

// Finished leaves the switch and takes the text after it, which also gives a value outside the
// enumeration a valid string.
int StatusTextId(RenderStage stage) {
    switch (stage) {
    case RenderStage::AllocatingImage: return resources::ids::kStatusAllocatingImage;
    case RenderStage::BuildingOctree: return resources::ids::kStatusBuildingOctree;
    case RenderStage::Raytracing: return resources::ids::kStatusRaytracing;
    case RenderStage::Antialiasing: return resources::ids::kStatusAntialiasing;
    case RenderStage::Finished: break;
    }
    return resources::ids::kStatusRenderFinished;
}

// Stores the control's number as its object name, by which findChild can look it up, and returns
// the same widget so that creation and naming fit in one expression.
template <typename Widget>
Widget* Numbered(Widget* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

QLineEdit* NumberEdit(int id) {
    auto* edit = Numbered(new QLineEdit, id);
    edit->setMaxLength(6);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(DialogUnitsToPixels(*edit, 32, 0).width()); // the template's edits: six digits
    return edit;
}

} // namespace

CRayTraceDialog::CRayTraceDialog(Scene& scene, QSize viewSize, QWidget* parent)
    : QDialog(parent), scene_(scene), viewSize_(viewSize) {
    setWindowTitle(LoadQDialogText("raytrace.caption"));
    // The controls must exist before LoadFields writes into them.
    BuildControls();
    LoadFields();
    setMinimumWidth(DialogUnitsToPixels(*this, 188, 177).width());
}

CRayTraceDialog::~CRayTraceDialog() {
    // The worker calls back into this object: it must have ended before the members go.
    session_.Shutdown();
    // The view holds a reference to session_. Left to Qt, this child would be deleted by the base
    // class destructor, after session_ is gone, so it goes here; a null pointer is fine.
    delete imageView_.data();
}

// Widgets are created without a parent and get one when their layout is installed, so the dialog
// owns them all and the member pointers are never deleted here.
void CRayTraceDialog::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(LoadQDialogText("raytrace.filename")));
    fileName_ = Numbered(new QLineEdit, 203);
    fileName_->setReadOnly(true);
    fileName_->setFocusPolicy(Qt::ClickFocus); // the dialog opens with the first number focused
    fileRow->addWidget(fileName_, 1);
    browse_ = Numbered(new QPushButton(LoadQDialogText("raytrace.browse")), 1044);
    // Without this, Enter would press this button whenever it had the focus, instead of Start.
    browse_->setAutoDefault(false);
    browse_->setMaximumWidth(DialogUnitsToPixels(*browse_, 20, 0).width());
    fileRow->addWidget(browse_);
    layout->addLayout(fileRow);

    auto* options = new QGroupBox(LoadQDialogText("raytrace.options"));
    auto* optionGrid = new QGridLayout(options);
    rayDepth_ = NumberEdit(1047);
    aaDepth_ = NumberEdit(1035);
    aaFactor_ = NumberEdit(1036);
    auto* depthLabel = new QLabel(LoadQDialogText("raytrace.maxraydepth"));
    depthLabel->setBuddy(rayDepth_);
    optionGrid->addWidget(depthLabel, 0, 0);
    optionGrid->addWidget(rayDepth_, 0, 1);
    auto* aaLabel = new QLabel(LoadQDialogText("raytrace.antialias"));
    aaLabel->setBuddy(aaDepth_);
    optionGrid->addWidget(aaLabel, 1, 0);
    optionGrid->addWidget(aaDepth_, 1, 1);
    optionGrid->addWidget(new QLabel(LoadQDialogText("raytrace.antialias.separator")), 1, 2);
    optionGrid->addWidget(aaFactor_, 1, 3);
    shadows_ = Numbered(new QCheckBox(LoadQDialogText("raytrace.castshadows")), 1056);
    optionGrid->addWidget(shadows_, 2, 0, 1, 4);
    optionGrid->setColumnStretch(0, 1);
    layout->addWidget(options);

    auto* resolution = new QGroupBox(LoadQDialogText("raytrace.resolution"));
    auto* resolutionRow = new QHBoxLayout(resolution);
    viewSizeRadio_ = Numbered(new QRadioButton(LoadQDialogText("raytrace.resolution.view")), 1066);
    customSizeRadio_ = Numbered(new QRadioButton(LoadQDialogText("raytrace.resolution.custom")), 1067);
    widthEdit_ = NumberEdit(1045);
    heightEdit_ = NumberEdit(1046);
    resolutionRow->addWidget(viewSizeRadio_);
    resolutionRow->addWidget(customSizeRadio_);
    resolutionRow->addStretch(1);
    resolutionRow->addWidget(widthEdit_);
    resolutionRow->addWidget(new QLabel(LoadQDialogText("raytrace.resolution.separator")));
    resolutionRow->addWidget(heightEdit_);
    layout->addWidget(resolution);

    auto* statusRow = new QHBoxLayout;
    status_ = Numbered(new QLabel, 1052);
    elapsed_ = Numbered(new QLabel, 1053);
    elapsed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(elapsed_);
    layout->addLayout(statusRow);
    progress_ = Numbered(new QProgressBar, 1017);
    progress_->setTextVisible(false);
    // Holds only until the first reports arrive: ShowReports sets the range the render gives.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    image_ = Numbered(new QPushButton(LoadQDialogText("raytrace.image")), 1081);
    start_ = Numbered(new QPushButton(LoadQDialogText("raytrace.start")), 1);
    close_ = Numbered(new QPushButton(LoadQDialogText("raytrace.close")), 2);
    image_->setAutoDefault(false);
    close_->setAutoDefault(false);
    start_->setDefault(true);
    buttons->addWidget(image_);
    buttons->addStretch(1);
    buttons->addWidget(start_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(browse_, &QPushButton::clicked, this, &CRayTraceDialog::Browse);
    // clicked is sent for the user's clicks but not for setChecked, which is why LoadFields calls
    // ShowViewSize itself.
    connect(viewSizeRadio_, &QRadioButton::clicked, this, [this] { ShowViewSize(true); });
    connect(customSizeRadio_, &QRadioButton::clicked, this, [this] { ShowViewSize(false); });
    connect(image_, &QPushButton::clicked, this, &CRayTraceDialog::OpenImageView);
    // accept and reject are overridden here: Start does not close the dialog, and Escape, which
    // QDialog also sends to reject, behaves just like the second button.
    connect(start_, &QPushButton::clicked, this, &CRayTraceDialog::accept);
    connect(close_, &QPushButton::clicked, this, &CRayTraceDialog::reject);
}

void CRayTraceDialog::LoadFields() {
    // A working copy: the process's settings change only in StoreSettings, when the dialog closes.
    fields_ = RememberedRayTraceSettings();
    width_ = fields_.customWidth;
    height_ = fields_.customHeight;
    // The shadow switch belongs to the scene, not to the remembered settings.
    castShadows_ = scene_.castShadows != 0;
    rayDepth_->setText(QString::number(fields_.maxRayDepth));
    aaDepth_->setText(QString::number(fields_.antialiasDepth));
    aaFactor_->setText(QString::number(fields_.antialiasFactor));
    shadows_->setChecked(castShadows_);
    widthEdit_->setText(QString::number(width_));
    heightEdit_->setText(QString::number(height_));
    (fields_.useViewSize ? viewSizeRadio_ : customSizeRadio_)->setChecked(true);
    // Comes last because it may replace the custom numbers just written. With 640 x 480
    // remembered, "View" chosen and a control of 800 x 600, the edits end up showing 800 x 600.
    ShowViewSize(fields_.useViewSize);
}

// "View" shows the control's size in the disabled edits; "Custom" lets them be edited,
// keeping their numbers.
void CRayTraceDialog::ShowViewSize(bool useView) {
    if (useView) {
        widthEdit_->setText(QString::number(viewSize_.width()));
        heightEdit_->setText(QString::number(viewSize_.height()));
    }
    widthEdit_->setEnabled(!useView);
    heightEdit_->setEnabled(!useView);
}

void CRayTraceDialog::Browse() {
    const auto chosen = prompts_.chooseSaveFile(this, LoadQString(resources::ids::kFilterTga), "tga");
    // Cancelling the file dialog keeps the path chosen before.
    if (!chosen) return;
    // Made absolute now, so a later change of the current directory does not move the output; the
    // edit shows just the name.
    outputPath_ = QFileInfo(*chosen).absoluteFilePath();
    fileName_->setText(QFileInfo(outputPath_).fileName());
    session_.SetOutputPath(outputPath_.toStdString()); // read when the render ends
}

// The edits into the fields, in the template's order; the first number out of its range
// is reported and stops the exchange there.
bool CRayTraceDialog::ExchangeIntoFields() {
    // Pairs each edit with its target and its inclusive limits, so one loop does the check, the
    // message and the store for all five.
    struct Exchange {
        QLineEdit* edit;
        int32_t* field;
        int32_t least, most;
    };
    const Exchange numbers[] = {
        {widthEdit_, &width_, kMinOutputSide, kMaxOutputSide},
        {heightEdit_, &height_, kMinOutputSide, kMaxOutputSide},
        {rayDepth_, &fields_.maxRayDepth, kMinRayDepth, kMaxRayDepth},
        {aaDepth_, &fields_.antialiasDepth, kMinAntialiasDepth, kMaxAntialiasDepth},
        {aaFactor_, &fields_.antialiasFactor, kMinAntialiasFactor, kMaxAntialiasFactor},
    };
    for (const Exchange& number : numbers) {
        // Stays false for empty text, for letters and for a number too large for an int, so all of
        // these get the same message as a value out of range.
        bool isNumber = false;
        const int value = number.edit->text().trimmed().toInt(&isNumber);
        if (!isNumber || value < number.least || value > number.most) {
            prompts_.warn(this, QString::fromStdString(resources::FormatString(
                                    kStringDialogNeedsInteger,
                                    {std::to_string(number.least), std::to_string(number.most)})));
            number.edit->setFocus();
            number.edit->selectAll();
            // Numbers before the refused one have already been stored. With width 800 and height
            // "abc", width_ becomes 800, while height_, the later numbers and the shadow switch
            // keep their old values.
            return false;
        }
        *number.field = value;
    }
    castShadows_ = shadows_->isChecked();
    return true;
}

// The fields back into the process's settings and the scene. The size remembered is the
// one in the edits, so choosing "View" also sets the custom size.
void CRayTraceDialog::StoreSettings() {
    RayTraceSettings& remembered = RememberedRayTraceSettings();
    // The whole copy comes first, since it would otherwise overwrite the size set below with the
    // custom size loaded at the start. After "View" at 800 x 600, the remembered custom size is
    // 800 x 600.
    remembered = fields_;
    remembered.customWidth = width_;
    remembered.customHeight = height_;
    scene_.castShadows = castShadows_ ? 1 : 0;
}

// Starts a render and leaves the dialog open; QDialog::accept is not called.
void CRayTraceDialog::accept() {
    if (!ExchangeIntoFields()) return;
    if (session_.running()) return; // one render at a time
    // An open view is emptied before the new render, and its save and copy stay disabled until
    // EndRender enables them, so no half-drawn picture can be saved from it.
    if (imageView_) {
        imageView_->SetSaveAndCopyEnabled(false);
        session_.ClearImageView();
        imageView_->PictureChanged();
    }
    RenderSettings settings;
    settings.width = width_;
    settings.height = height_;
    settings.maxRayDepth = fields_.maxRayDepth;
    // Tree depth and leaf capacity have no edits in the dialog and come from constants.
    settings.maxTreeDepth = kDialogTreeDepth;
    settings.leafCapacity = kDialogLeafCapacity;
    settings.antialiasDepth = fields_.antialiasDepth;
    settings.antialiasFactor = fields_.antialiasFactor;
    settings.threads = 0; // every core
    // The shadow switch travels as an argument because scene_.castShadows is not written until the
    // dialog closes.
    if (!session_.Start(scene_, scene_.view, settings, castShadows_)) return;
    elapsed_->setText(QString());
    progress_->setValue(progress_->minimum());
    SetRendering(true);
}

void CRayTraceDialog::reject() {
    if (session_.running()) {
        // Events are still handled while the question is open, so EndRender can run before the
        // answer comes.
        if (!prompts_.askYesNo(this, LoadQString(resources::ids::kConfirmCancelRaytrace))) return;
        // The render may have ended while the question was up.
        if (session_.RequestCancel()) close_->setEnabled(false);
        // The dialog stays open even when the cancel is accepted: the end of the render still has
        // to arrive as an event. Once it has, the same button closes the dialog.
        return;
    }
    // Must be set before StoreSettings, which copies fields_ as a whole. ExchangeIntoFields does
    // not read the radio buttons.
    fields_.useViewSize = viewSizeRadio_->isChecked();
    ExchangeIntoFields(); // a refused number is shown, but the dialog closes all the same
    StoreSettings();
    CloseImageView();
    QDialog::reject();
}

// While a render runs the inputs are disabled and the second button cancels; the file
// name and "Image..." stay as they are.
void CRayTraceDialog::SetRendering(bool rendering) {
    start_->setEnabled(!rendering);
    close_->setText(LoadQString(rendering ? resources::ids::kButtonCancel : resources::ids::kButtonClose));
    // Also undoes the disabling in reject, which keeps a second cancel from being asked for while
    // the first takes effect.
    close_->setEnabled(true);
    for (QWidget* input : std::initializer_list<QWidget*>{aaDepth_, shadows_, aaFactor_, rayDepth_, viewSizeRadio_,
                                                         customSizeRadio_})
        input->setEnabled(!rendering);
    // The size edits have a second condition: after a render they come back only if "Custom" is
    // chosen, otherwise they would be editable while showing the view's size.
    const bool custom = customSizeRadio_->isChecked();
    widthEdit_->setEnabled(!rendering && custom);
    heightEdit_->setEnabled(!rendering && custom);
}

void CRayTraceDialog::OpenImageView() {
    // There is at most one view. EndRender relies on this when it calls here without checking
    // whether the user has opened one meanwhile.
    if (imageView_) return;
    // The session learns of the view before the window that draws from it is created.
    session_.OpenImageView();
    imageView_ = new CImageViewDialog(session_, prompts_, this);
    connect(imageView_, &CImageViewDialog::closeRequested, this, &CRayTraceDialog::CloseImageView);
    image_->setEnabled(false);
    imageView_->show();
}

void CRayTraceDialog::CloseImageView() {
    if (!imageView_) return;
    // The session is told first, while the window still exists, and the position is saved before
    // hiding.
    session_.CloseImageView();
    imageView_->RememberPosition();
    image_->setEnabled(true);
    imageView_->hide();
    // This runs from the view's own closeRequested signal, so the view must not be deleted until
    // control is back in the event loop. The pointer is cleared at once, so a new view can be
    // opened straight away.
    imageView_->deleteLater();
    imageView_ = nullptr;
}

// Called on the worker's thread: postEvent may be used from there, whereas touching a widget may
// not.
void CRayTraceDialog::ReportsWaiting() { QCoreApplication::postEvent(this, new ReportsEvent); }

void CRayTraceDialog::RenderDone(FinishedRender render) {
    // The picture moves into the event, which Qt deletes after delivery; whatever EndRender does
    // not take goes with it.
    QCoreApplication::postEvent(this, new RaytraceDoneEvent(std::move(render)));
}

// Events of equal priority arrive in the order they were posted, so reports posted before the end
// of the render are shown before EndRender runs.
void CRayTraceDialog::customEvent(QEvent* event) {
    if (event->type() == ReportsEvent::EventType()) {
        ShowReports();
    } else if (event->type() == RaytraceDoneEvent::EventType()) {
        EndRender(static_cast<RaytraceDoneEvent*>(event)->render);
    }
}

void CRayTraceDialog::ShowReports() {
    const RenderReports reports = session_.TakeReports();
    // A stage or time that is absent leaves the label as it was.
    if (reports.stage) status_->setText(LoadQString(StatusTextId(*reports.stage)));
    if (!reports.elapsed.empty()) elapsed_->setText(QString::fromStdString(reports.elapsed));
    // The range goes first, because a progress bar ignores a value outside its current range. The
    // maximum is raised to at least the minimum, as std::clamp requires: a minimum of 5 with a
    // maximum of 3 gives the range 5 to 5 and the value 5.
    progress_->setRange(reports.progressMinimum, std::max(reports.progressMaximum, reports.progressMinimum));
    progress_->setValue(std::clamp(reports.progressPosition, reports.progressMinimum,
                                   std::max(reports.progressMaximum, reports.progressMinimum)));
    if (reports.pictureChanged && imageView_) imageView_->PictureChanged();
}

void CRayTraceDialog::EndRender(FinishedRender& render) {
    // The worker may still be returning from RenderDone when its event is handled; after the join
    // it touches nothing more, and the session is ready for another start.
    session_.Join();
    ShowReports(); // the last ones: "Render finished"
    // The failure texts are set after ShowReports, so they replace the stage text it has just
    // written.
    if (render.shortage == RenderShortage::Octree) {
        status_->setText(QString::fromStdString(
            resources::FormatString(kStringRaytraceNoOctreeMemory, {std::to_string(ActiveFaceCount(scene_))})));
    } else if (render.outcome == RenderOutcome::OutOfMemory || render.outcome == RenderOutcome::BadSize) {
        // width_ and height_ still hold the size this render was started with, since the size
        // edits are disabled while it runs.
        status_->setText(QString::fromStdString(
            resources::FormatString(kStringRenderNoPicture, {std::to_string(width_), std::to_string(height_)})));
    } else {
        // Rows are present when no view was open to receive the picture. The view is opened first,
        // so that ShowImage has one to fill.
        if (render.image.hasRows()) {
            OpenImageView();
            session_.ShowImage(render.image, render.cols, render.rows);
        }
        // Also reached when the view was open all along and the event carried no rows.
        if (imageView_) {
            imageView_->SetSaveAndCopyEnabled(true);
            imageView_->PictureChanged();
        }
    }
    // Reached after success and failure alike, so Start and the inputs come back in either case.
    SetRendering(false);
}

} // namespace vistrel
