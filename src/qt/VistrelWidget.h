/*
 * Declares a widget that forwards its properties and invokable methods inline to one CVistrelCtrl,
 * which holds the values. Through two private bases the widget is also the one that answers the
 * control's requests for dialogs and for the Materials view. Qt's paint and mouse events enter by
 * the protected overrides, and two helpers convert sizes and positions to device pixels.
 * QtFileFilter stands apart as a free function that puts file filters into Qt's form.
 */
#pragma once
// VistrelWidget: the control as an ordinary Qt widget that any Qt application can embed.
// Its thirteen properties, five methods and two events are a Qt property, method and
// signal surface over CVistrelCtrl; paints render off-screen and copy the picture in.

#include "control/VistrelCtrl.h"
#include "materials/MaterialsDialogView.h"
#include "qt/QtHost.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vistrel {

// Enough for the pointers declared here; code that calls into the window needs
// qt/MaterialsWindow.h.
class MaterialsWindow;

// QWidget has to stay the first base, because moc requires the QObject side to come first. The
// other two bases are private, so only the class's own code can pass the widget on as a
// HostDialogs or a MaterialsViewFactory.
class VistrelWidget final : public QWidget, private HostDialogs, private MaterialsViewFactory {
    Q_OBJECT
    Q_PROPERTY(QString filename READ filename WRITE setFilename)
    Q_PROPERTY(bool textureinterpolation READ textureinterpolation WRITE setTextureinterpolation)
    Q_PROPERTY(bool dither READ dither WRITE setDither)
    Q_PROPERTY(bool antialiase READ antialiase WRITE setAntialiase)
    Q_PROPERTY(bool headlight READ headlight WRITE setHeadlight)
    Q_PROPERTY(bool backfaceculling READ backfaceculling WRITE setBackfaceculling)
    Q_PROPERTY(bool shademode READ shademode WRITE setShademode)
    Q_PROPERTY(int polymode READ polymode WRITE setPolymode)
    Q_PROPERTY(int lookatdurationms READ lookatdurationms WRITE setLookatdurationms)
    Q_PROPERTY(uint backgroundcolor READ backgroundcolor WRITE setBackgroundcolor)
    Q_PROPERTY(uint ambientlight READ ambientlight WRITE setAmbientlight)
    Q_PROPERTY(bool dialogmaterial READ dialogmaterial WRITE setDialogmaterial)
    Q_PROPERTY(int selectionmode READ selectionmode WRITE setSelectionmode)

public:
    // A parent takes ownership of the widget; with null it is a window of its own and its creator
    // has to delete it.
    explicit VistrelWidget(QWidget* parent = nullptr);
    ~VistrelWidget() override;

    // This reference and the host's are good only for the widget's lifetime and must not be kept
    // beyond it.
    CVistrelCtrl& control() { return *control_; }
    QtHost& host() { return host_; }

    // The properties declare no NOTIFY signal, so code that displays one of these values has to
    // read it again to see a change.
    QString filename() const { return QString::fromStdString(control_->filename()); }
    void setFilename(const QString& name) { control_->setFilename(name.toStdString()); }
    bool textureinterpolation() const { return control_->textureinterpolation(); }
    void setTextureinterpolation(bool on) { control_->setTextureinterpolation(on); }
    bool dither() const { return control_->dither(); }
    void setDither(bool on) { control_->setDither(on); }
    bool antialiase() const { return control_->antialiase(); }
    void setAntialiase(bool on) { control_->setAntialiase(on); }
    bool headlight() const { return control_->headlight(); }
    void setHeadlight(bool on) { control_->setHeadlight(on); }
    bool backfaceculling() const { return control_->backfaceculling(); }
    void setBackfaceculling(bool on) { control_->setBackfaceculling(on); }
    bool shademode() const { return control_->shademode(); }
    void setShademode(bool smooth) { control_->setShademode(smooth); }
    int polymode() const { return control_->polymode(); }
    void setPolymode(int mode) { control_->setPolymode(mode); }
    int lookatdurationms() const { return control_->lookatdurationms(); }
    void setLookatdurationms(int milliseconds) { control_->setLookatdurationms(milliseconds); }
    uint backgroundcolor() const { return control_->backgroundcolor(); }
    // The number goes through as it is, with blue in the third byte: 0x00FF0000 is blue here,
    // though as a QRgb it would read as red.
    void setBackgroundcolor(uint oleColor) { control_->setBackgroundcolor(oleColor); }
    uint ambientlight() const { return control_->ambientlight(); }
    void setAmbientlight(uint oleColor) { control_->setAmbientlight(oleColor); }
    bool dialogmaterial() const { return control_->dialogmaterial(); }
    void setDialogmaterial(bool shown) { control_->setDialogmaterial(shown); }
    int selectionmode() const { return control_->selectionmode(); }
    void setSelectionmode(int mode) { control_->setSelectionmode(mode); }

    // The methods.
    Q_INVOKABLE bool save3DS(const QString& path) { return control_->save3DS(path.toStdString()); }
    // Being Q_INVOKABLE, these can also be called by name through the meta-object. The bool is the
    // control's own result, passed back unchanged.
    Q_INVOKABLE bool save3DP(const QString& path) { return control_->save3DP(path.toStdString()); }
    Q_INVOKABLE void raytrace() { control_->raytrace(); }
    Q_INVOKABLE bool save() { return control_->save(); }
    Q_INVOKABLE void AboutBox() { control_->AboutBox(); }

    // Opens the Materials dialog (`dialogmaterial` = TRUE), or brings the open one to the front.
    void ShowMaterials();
    // The open Materials dialog's window, or null.
    MaterialsWindow* materialsWindow() const;

    // The last painted picture, as the widget shows it.
    QImage grabFrame();

signals:
    // Neither signal carries data, so a receiver that wants to know about the scene has to ask the
    // widget.
    void StaticDownloadEnd();
    void DownloadEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // HostDialogs
    void showMessage(const std::string& text, MessageIcon icon) override;
    // An empty optional means that no name was chosen, which is different from an empty string.
    // The filter comes in the "|" form that QtFileFilter converts.
    std::optional<std::string> askSaveFileName(const std::string& filter, const std::string& defaultExtension) override;
    void showAbout() override;
    void runRaytraceDialog() override;
    // MaterialsViewFactory: the dialog's window belongs to this widget's window.
    std::unique_ptr<MaterialsDialogView> CreateMaterialsView(CMaterialsDialog& dialog) override;

    // Logical size times the device pixel ratio: 400x300 at ratio 2 is 800x600.
    QSize DeviceSize() const;
    // Has to scale by the same ratio as DeviceSize, or picks would miss the pixel under the
    // pointer.
    QPoint DevicePosition(const QMouseEvent* event) const;

    // Must stay declared before control_: members are destroyed in reverse order, so the host is
    // still there while the control goes.
    QtHost host_;
    std::unique_ptr<CVistrelCtrl> control_;
    // Does not keep the window alive, and becomes null when it is deleted.
    QPointer<MaterialsWindow> materialsWindow_; // the last one made
};

// "Description|*.ext|Other|*.a;*.b||" as Qt's "Description (*.ext);;Other (*.a *.b)".
QString QtFileFilter(const std::string& filter);

} // namespace vistrel
