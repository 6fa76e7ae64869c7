#pragma once
// CVistrelCtrl: the control. It owns the scene and its view, the model download and the
// texture chain, the drawing surface, the modeless Materials dialog and the thirteen
// property values; the host
// delivers its messages, timers and download notifications on one thread.
//
// Properties are plain values read by their getters; setting one stores the value and
// runs its change handler. Restoring them from a property bag runs no handler.

#include "control/PropertyBag.h"
#include "control/RepaintPacing.h"
#include "download/DownloadOwner.h"
#include "download/ModelPathProperty.h"
#include "download/TextureChain.h"
#include "format3dp/SceneParser.h"
#include "host/Host.h"
#include "interaction/InteractionState.h"
#include "materials/MaterialsDialog.h"
#include "scene/Scene.h"
#include "scene/ViewPlacement.h"
#include "viewer/DisplaySettings.h"
#include "viewer/OffscreenSurface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vistrel {

class CVistrelCtrl final : public HostClient, private DownloadOwner, private MaterialsOwner {
public:
    explicit CVistrelCtrl(Host& host);
    ~CVistrelCtrl() override;
    CVistrelCtrl(const CVistrelCtrl&) = delete;
    CVistrelCtrl& operator=(const CVistrelCtrl&) = delete;

    // Properties, in dispatch order ----------------------------------------------------
    const std::string& filename() const override { return filename_; }
    void setFilename(const std::string& name); // starts loading it; "" leaves the scene empty
    bool textureinterpolation() const { return textureinterpolation_ != 0; }
    void setTextureinterpolation(bool on);
    bool dither() const { return dither_ != 0; }
    void setDither(bool on);
    bool antialiase() const { return antialiase_ != 0; }
    void setAntialiase(bool on);
    bool headlight() const { return headlight_ != 0; }
    void setHeadlight(bool on);
    bool backfaceculling() const { return backfaceculling_ != 0; }
    void setBackfaceculling(bool on);
    bool shademode() const { return shademode_ != 0; }
    void setShademode(bool smooth);
    int32_t polymode() const { return polymode_; } // 0 points, 1 wireframe, 2 shaded, 3 textured
    void setPolymode(int32_t mode);
    int32_t lookatdurationms() const { return lookatdurationms_; }
    void setLookatdurationms(int32_t milliseconds);
    uint32_t backgroundcolor() const { return backgroundcolor_; } // OLE colour 0x00BBGGRR
    void setBackgroundcolor(uint32_t oleColor);
    uint32_t ambientlight() const { return ambientlight_; }       // OLE colour 0x00BBGGRR
    void setAmbientlight(uint32_t oleColor);
    bool dialogmaterial() const { return dialogmaterial_ != 0; }
    void setDialogmaterial(bool shown);
    int32_t selectionmode() const { return selectionmode_; }
    void setSelectionmode(int32_t mode);

    // Persistence: loads (values stored without handlers) or saves every persisted property.
    void DoPropExchange(PropertyExchange& exchange);
    void OnResetState(); // the defaults, as a load from an empty bag

    // Methods ------------------------------------------------------------------------------
    bool save3DS(const std::string& path);
    bool save3DP(const std::string& path); // "" asks for a name
    // What the last save could not write beside the scene file (textures not written, a
    // different file of the same name left alone), one reported line each.
    const std::vector<std::string>& textureWriteProblems() const { return textureWriteProblems_; }
    void raytrace();
    // What raytracing takes from the control before a render: the scene's headlight and
    // texture interpolation from the properties, the ray tests' back-face culling from
    // `backfaceculling`, and the normals the last splits left stale brought up to date.
    void PrepareRaytrace();
    bool save();                            // asks for a name; saves by its extension
    void AboutBox();

    // Drawing --------------------------------------------------------------------------------
    // Renders the scene into the off-screen surface at this size. False when GL cannot
    // draw here (reported once through the host).
    bool OnDraw(int width, int height);
    const OffscreenSurface& surface() const { return surface_; }
    // Why the last OnDraw failed, in the user's language where the text is ours.
    std::string drawError() const;
    DisplaySettings displaySettings() const;

    // State ------------------------------------------------------------------------------------
    Scene& scene() override { return scene_; } // for the downloads and the Materials dialog
    const Scene& scene() const { return scene_; }
    const ViewState& viewState() const { return viewState_; }
    int32_t pendingDownloadEnds() const { return pendingDownloadEnds_; }
    const CModelPathProperty* modelDownload() const { return modelDownload_.get(); }
    const TextureChain& textureChain() const { return textureChain_; }
    // True while the model download or the texture chain is still running.
    bool downloadsRunning() const;
    // Ends the model download where it stands, as a transfer that ends early does: the
    // scene keeps the refinement received so far, the texture chain goes on. For a caller
    // that needs no more than it has (a thumbnail); not from inside a download's callback
    // or an event it fires.
    void StopModelDownload();

    // The Materials dialog ---------------------------------------------------------------
    // Where its windows come from (the widget layer); without one a dialog shows nothing.
    void setMaterialsViewFactory(MaterialsViewFactory* views) { materialsViews_ = views; }
    // The open dialog, or null.
    CMaterialsDialog* materialsDialog() { return materialsDialog_.get(); }
    // Shows a material in the dialog, opening the dialog when none is open (without
    // changing `dialogmaterial`): what a click in the material selection mode does.
    void ShowMaterialInDialog(int32_t materialIndex);
    // Closes the open dialog, as its own close box does: its place is kept for the next
    // one and `dialogmaterial` becomes FALSE.
    void CloseMaterialsDialog();
    // The texture downloads the dialog started that have not stopped yet.
    size_t mapDownloadCount() const { return mapDownloads_.size(); }

    // Mouse input, in client pixels of the drawing surface (y grows downward) ------------
    struct KeyModifiers {
        bool shift = false;
        bool control = false;
        bool alt = false;
    };
    void OnLButtonDown(int x, int y, KeyModifiers keys);
    void OnMouseMove(int x, int y, KeyModifiers keys);
    void OnLButtonUp(int x, int y, KeyModifiers keys);
    void OnMButtonDown(int x, int y, KeyModifiers keys);
    void OnRButtonDown(int x, int y, KeyModifiers keys);
    // The mouse wheel: the eye moves along the view direction, `notches` towards the scene
    // (negative: away); one notch is one click of a common wheel.
    void OnMouseWheel(float notches);
    const InteractionState& interaction() const { return interaction_; }

    // Host callbacks -----------------------------------------------------------------------
    void OnMessage(const PostedMessage& message) override;
    // Timer 1: a step of the look-at glide; timer 2: a download's held-back repaint.
    void OnTimer(int timerId) override;

    // Places the view (the one way the viewpoint changes) and asks for a repaint.
    void SetView(Vec3 eye, Vec3 target);
    // Back to the view the file gave when it was read.
    void ResetView();

private:
    // DownloadOwner
    bool ReadScene(CChunkReader& reader) override;
    Host& host() override { return host_; }
    void PostOwnMessage(uint32_t messageId, uint64_t generation) override;
    void InvalidateControl() override;
    void SetModifiedFlag() override;
    void ReportProblem(const StreamReport& report) override;
    void CountDownloadEnd() override;

    // MaterialsOwner
    std::optional<std::string> SceneFolderOnDisk() const override;
    std::optional<std::string> MapFileOnDisk(const std::string& mapFileName) const override;
    bool StartMapTexture(int32_t materialIndex, int32_t slot) override;
    void ReportMapChoiceRefused(const std::string& chosenFile, const ChosenMapName& refusal) override;
    void SetDialogmaterial(bool shown) override;
    void MaterialsDialogCloseRequested() override { CloseMaterialsDialog(); }
    void OpenMaterialsDialog();
    void DropStoppedMapDownloads();

    // Change handlers
    void OnFilenameChanged();
    void OnDisplayPropertyChanged();
    void OnSettingChanged();
    void OnBackgroundcolorChanged();
    void OnAmbientlightChanged();
    void OnDialogmaterialChanged();

    void OnModelStopped();
    void ReleaseHeldRepaint();
    void DropHeldRepaint();
    void CommitBaseScene(Scene&& parsed);
    void SetInitialView();
    void WriteMapTextures(const std::string& directory, bool asTga);
    SceneFileFlags CurrentFlags() const;
    std::optional<std::string> SavePath(const std::string& requestedPath, int filterId, const char* defaultExtension);

    Host& host_;
    Scene scene_;
    ViewState viewState_;
    InteractionState interaction_;
    OffscreenSurface surface_;
    bool drawErrorReported_ = false;
    static constexpr int kHeldRepaintTimerId = 2; // beside the glide's timer 1
    RepaintPacing repaintPacing_;
    bool repaintHeld_ = false; // a download's repaint waits for kHeldRepaintTimerId
    std::unique_ptr<CModelPathProperty> modelDownload_;
    std::unique_ptr<DownloadHandle> modelTransfer_;
    TextureChain textureChain_{static_cast<DownloadOwner&>(*this)};
    // Texture downloads of maps chosen in the Materials dialog, each held until it stops.
    std::vector<std::unique_ptr<CTexturePathProperty>> mapDownloads_;
    MaterialsViewFactory* materialsViews_ = nullptr;
    std::unique_ptr<CMaterialsDialog> materialsDialog_;
    // Incremented for each new file; messages of older downloads are dropped.
    uint64_t downloadGeneration_ = 0;
    int32_t pendingDownloadEnds_ = 0;
    std::vector<std::string> textureWriteProblems_;

    // The thirteen property values, in dispatch order (BOOLs as int32).
    std::string filename_;
    int32_t textureinterpolation_ = 0;
    int32_t dither_ = 1;
    int32_t antialiase_ = 0;
    int32_t headlight_ = 1;
    int32_t backfaceculling_ = 1;
    int32_t shademode_ = 1;
    int32_t polymode_ = 3;
    int32_t lookatdurationms_ = 1000;
    uint32_t backgroundcolor_ = 0;
    uint32_t ambientlight_ = 0x808080;
    int32_t dialogmaterial_ = 0;
    int32_t selectionmode_ = 0;
};

} // namespace vistrel
