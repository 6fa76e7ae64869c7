#pragma once
// VistrelWidget: a progressive 3D scene viewer as an ordinary Qt widget.
//
//     #include <vistrel/VistrelWidget.h>
//
//     auto* viewer = new vistrel::VistrelWidget(parent);
//     QObject::connect(viewer, &vistrel::VistrelWidget::StaticDownloadEnd, ...); // first picture
//     viewer->setFilename("scene.3dp"); // a path, or a file:, http: or https: URL
//
// Setting `filename` streams a `.3dp` scene: the widget shows the base scene as soon as it
// has been read (StaticDownloadEnd), refines its meshes as the rest of the file arrives,
// then fetches the materials' `.wlm` textures; DownloadEnd says when all of that is over.
// All work runs on the thread that owns the widget, from its event loop; nothing blocks.
// The mouse navigates (see `selectionmode`). The widget draws off-screen with OSMesa, so
// it needs no OpenGL context of the window system.
//
// CMake:  find_package(Vistrel REQUIRED)  and  target_link_libraries(app PRIVATE Vistrel::Widget)
//
// This is the only header a client includes; everything else is private to the library.

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

namespace vistrel {

class CVistrelCtrl;
class MaterialsWindow;
class QtHost;

class VistrelWidget : public QWidget {
    Q_OBJECT
    // The scene to show: a path (relative to the current folder) or a file:, http: or
    // https: URL. Setting it clears the view and starts streaming; "" leaves it empty.
    Q_PROPERTY(QString filename READ filename WRITE setFilename)
    // Textures are filtered linearly instead of taking the nearest texel (a file's own flag
    // sets it when the file is read).
    Q_PROPERTY(bool textureinterpolation READ textureinterpolation WRITE setTextureinterpolation)
    // Colour dithering.
    Q_PROPERTY(bool dither READ dither WRITE setDither)
    // Smoothed points and lines (polymode 0 and 1).
    Q_PROPERTY(bool antialiase READ antialiase WRITE setAntialiase)
    // One light at the eye instead of the scene's lights (a file's own flag sets it).
    Q_PROPERTY(bool headlight READ headlight WRITE setHeadlight)
    // Faces seen from behind are not drawn.
    Q_PROPERTY(bool backfaceculling READ backfaceculling WRITE setBackfaceculling)
    // Smooth (true) or flat (false) shading.
    Q_PROPERTY(bool shademode READ shademode WRITE setShademode)
    // 0 points, 1 wireframe, 2 shaded, 3 textured (the default); other values draw nothing.
    Q_PROPERTY(int polymode READ polymode WRITE setPolymode)
    // How long the look-at glide after a click lasts, in milliseconds (default 1000).
    Q_PROPERTY(int lookatdurationms READ lookatdurationms WRITE setLookatdurationms)
    // The background as an OLE colour, 0x00BBGGRR (default 0, black); a file's own
    // background shows until this is set.
    Q_PROPERTY(uint backgroundcolor READ backgroundcolor WRITE setBackgroundcolor)
    // The ambient light as an OLE colour, 0x00BBGGRR (default 0x808080).
    Q_PROPERTY(uint ambientlight READ ambientlight WRITE setAmbientlight)
    // Whether the modeless Materials dialog is shown.
    Q_PROPERTY(bool dialogmaterial READ dialogmaterial WRITE setDialogmaterial)
    // What the mouse buttons do: 0 click to glide towards the picked point (left: half the
    // distance, middle: the same, right: double); 1 click to show the picked face's material;
    // 2 drag to pan; 3 drag to move sideways and forward; 4 drag to look around. With Ctrl,
    // Shift or Alt held a left drag navigates in every mode.
    Q_PROPERTY(int selectionmode READ selectionmode WRITE setSelectionmode)

public:
    explicit VistrelWidget(QWidget* parent = nullptr);
    ~VistrelWidget() override;

    QString filename() const;
    void setFilename(const QString& name);
    bool textureinterpolation() const;
    void setTextureinterpolation(bool on);
    bool dither() const;
    void setDither(bool on);
    bool antialiase() const;
    void setAntialiase(bool on);
    bool headlight() const;
    void setHeadlight(bool on);
    bool backfaceculling() const;
    void setBackfaceculling(bool on);
    bool shademode() const;
    void setShademode(bool smooth);
    int polymode() const;
    void setPolymode(int mode);
    int lookatdurationms() const;
    void setLookatdurationms(int milliseconds);
    uint backgroundcolor() const;
    void setBackgroundcolor(uint oleColor);
    uint ambientlight() const;
    void setAmbientlight(uint oleColor);
    bool dialogmaterial() const;
    void setDialogmaterial(bool shown);
    int selectionmode() const;
    void setSelectionmode(int mode);

    // Saves the scene as a 3D Studio file with its textures as TGA files beside it; false
    // (after a message box) when it could not.
    Q_INVOKABLE bool save3DS(const QString& path);
    // Saves the scene as a streamable .3dp file (the base meshes and every refinement
    // received) with its .wlm textures beside it; "" asks for a name. False when it could not.
    Q_INVOKABLE bool save3DP(const QString& path);
    // Raytraces the current view under a progress dialog (refused while downloading).
    Q_INVOKABLE void raytrace();
    // Asks for a name and saves as 3DP or 3DS by its extension.
    Q_INVOKABLE bool save();
    // Shows the About box.
    Q_INVOKABLE void AboutBox();

    // Opens the Materials dialog (`dialogmaterial` = true), or brings the open one to the front.
    void ShowMaterials();

    // Paints the current view off-screen at the widget's size in device pixels and returns
    // the picture; black when the widget cannot draw.
    QImage grabFrame();

    QSize sizeHint() const override;

    // The viewer's own code reaches the control and its host through these; their types
    // are not part of the installed headers.
    CVistrelCtrl& control() { return *control_; }
    QtHost& host() { return *host_; }
    MaterialsWindow* materialsWindow() const; // the open Materials dialog's window, or null

signals:
    // The base scene has been read and shown: the first picture is there.
    void StaticDownloadEnd();
    // The model download and the texture downloads have all ended.
    void DownloadEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Dialogs;

    QSize DeviceSize() const;
    QPoint DevicePosition(const QMouseEvent* event) const;

    std::unique_ptr<QtHost> host_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<CVistrelCtrl> control_;
};

} // namespace vistrel
