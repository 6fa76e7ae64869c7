#pragma once
// CVistrelCtrl: the control. It owns the scene and its view, the model download and the
// texture chain, and the property values; the host delivers its messages, timers and
// download notifications on one thread.

#include "download/DownloadOwner.h"
#include "download/ModelPathProperty.h"
#include "download/TextureChain.h"
#include "host/Host.h"
#include "scene/Scene.h"
#include "scene/ViewPlacement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vistrel {

class CVistrelCtrl final : public HostClient, private DownloadOwner {
public:
    explicit CVistrelCtrl(Host& host);
    ~CVistrelCtrl() override;
    CVistrelCtrl(const CVistrelCtrl&) = delete;
    CVistrelCtrl& operator=(const CVistrelCtrl&) = delete;

    // Properties -------------------------------------------------------------------
    const std::string& filename() const override { return filename_; }
    // Stores the name and starts loading it (an empty name leaves the scene empty).
    void setFilename(const std::string& name);
    bool headlight() const { return headlight_ != 0; }
    bool backfaceculling() const { return backfaceculling_ != 0; }
    bool textureinterpolation() const { return textureinterpolation_ != 0; }

    // State --------------------------------------------------------------------------
    Scene& scene() override { return scene_; }
    const Scene& scene() const { return scene_; }
    const ViewState& viewState() const { return viewState_; }
    int32_t pendingDownloadEnds() const { return pendingDownloadEnds_; }
    const CModelPathProperty* modelDownload() const { return modelDownload_.get(); }
    const TextureChain& textureChain() const { return textureChain_; }
    // True while the model download or the texture chain is still running.
    bool downloadsRunning() const;

    // Host callbacks ------------------------------------------------------------------
    void OnMessage(const PostedMessage& message) override;
    void OnTimer(int timerId) override;

    // Places the view (the one way the viewpoint changes) and asks for a repaint.
    void SetView(Vec3 eye, Vec3 target);

private:
    // DownloadOwner
    bool ReadScene(CChunkReader& reader) override;
    Host& host() override { return host_; }
    void PostOwnMessage(uint32_t messageId, uint64_t generation) override;
    void InvalidateControl() override;
    void SetModifiedFlag() override;
    void ReportProblem(const StreamReport& report) override;
    void CountDownloadEnd() override;

    void OnFilenameChanged();
    void OnModelStopped();
    void CommitBaseScene(Scene&& parsed);
    void SetInitialView();

    Host& host_;
    Scene scene_;
    ViewState viewState_;
    std::unique_ptr<CModelPathProperty> modelDownload_;
    std::unique_ptr<DownloadHandle> modelTransfer_;
    TextureChain textureChain_{static_cast<DownloadOwner&>(*this)};
    // Incremented for each new file; messages of older downloads are dropped.
    uint64_t downloadGeneration_ = 0;
    int32_t pendingDownloadEnds_ = 0;

    std::string filename_;
    int32_t headlight_ = 1;
    int32_t backfaceculling_ = 1;
    int32_t textureinterpolation_ = 0;
};

} // namespace vistrel
