#include "viewer/DrawObject.h"

#include "scene/Scene.h"
#include "viewer/BindMaterial.h"
#include "viewer/DisplaySettings.h"
#include "viewer/GlApi.h"
#include "viewer/SampleCoverage.h"
#include "viewer/TextureMatrix.h"
#include "viewer/VertexBatches.h"
#include "viewer/WireframeEdges.h"

#include <cstdint>

namespace vistrel {

namespace {

void DrawPoints(const MeshObject& object) {
    VertexBatches batches(object, GL_POINTS, 1, {});
    const SlotArray<Vertex>& vertices = object.vertices;
    for (size_t slot = vertices.NextPresent(0); slot < vertices.size(); slot = vertices.NextPresent(slot + 1)) {
        const uint32_t one = static_cast<uint32_t>(slot);
        batches.Add(&one);
    }
}

// Shaded and textured faces, with material switches between consecutive faces. Smooth
// faces share their vertices and are drawn indexed; flat ones carry the face's normal
// at every corner, so their corners are copied. Faces GL would draw nothing of (back
// faces it culls, faces between pixel centres) are not sent, nor do they switch the
// material.
class LitFaceDrawer {
public:
    LitFaceDrawer(const Scene& scene, const MeshObject& object, const DisplaySettings& settings, int currentMaterial)
        : scene_(scene),
          textured_(settings.polymode == kPolyTextured),
          interpolate_(settings.textureinterpolation != 0),
          smooth_(settings.shademode != 0),
          currentMaterial_(currentMaterial),
          coverage_(object, settings.backfaceculling != 0),
          batches_(object, GL_TRIANGLES, 3, {true, textured_}) {
        if (textured_) LoadTextureMatrix();
    }

    ~LitFaceDrawer() {
        batches_.Flush();
        if (!textured_) return;
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
    }

    // Walks the slots rather than the faces: the presence, the judgement, the material
    // and the corners are dense columns, where the faces would be 64 bytes each to read.
    void Draw(const MeshObject& object) {
        const SlotArray<Face>& faces = object.faces;
        for (size_t slot = faces.NextPresent(0); slot < faces.size(); slot = faces.NextPresent(slot + 1)) {
            if (!coverage_.MayDraw(slot)) continue;
            SwitchMaterialFor(faces.mark(slot).material);
            const uint32_t* const corners = coverage_.CornerSlots(slot);
            if (smooth_) {
                batches_.Add(corners);
            } else {
                batches_.AddCopied(corners, &faces[slot]->normal);
            }
        }
    }

private:
    // A material index outside the scene's table (a scene only the reader's checks keep
    // consistent) keeps the current binding rather than reading past the table. The
    // faces of the old material are drawn before the new one is bound.
    void SwitchMaterialFor(int wanted) {
        if (wanted == currentMaterial_ || wanted >= scene_.materialCount()) return;
        batches_.Flush();
        currentMaterial_ = wanted;
        BindMaterial(scene_, scene_.materials[static_cast<size_t>(wanted)], textured_, interpolate_);
        if (textured_) LoadTextureMatrix();
    }

    // Texture coordinates go through map slot 0 of the current material; stored ones
    // are sent as they are, so GL's texture matrix does the mapping. Without a material
    // they stay as stored.
    void LoadTextureMatrix() const {
        if (currentMaterial_ < 0) return;
        float matrix[16];
        TextureMatrixFor(scene_.materials[static_cast<size_t>(currentMaterial_)].maps[kMapTexture], matrix);
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadMatrixf(matrix);
        gl.MatrixMode(GL_MODELVIEW);
    }

    const Scene& scene_;
    const bool textured_;
    const bool interpolate_;
    const bool smooth_;
    int currentMaterial_; // -1 = none bound (a scene without materials)
    const SampleCoverage coverage_;
    VertexBatches batches_;
};

} // namespace

void DrawObject(const Scene& scene, const MeshObject& object, const DisplaySettings& settings) {
    const bool textured = settings.polymode == kPolyTextured;
    int currentMaterial = -1;
    if (scene.materialCount() > 0) {
        BindMaterial(scene, scene.materials[0], textured, settings.textureinterpolation != 0);
        currentMaterial = 0;
    }
    switch (settings.polymode) {
    case kPolyPoints: DrawPoints(object); break;
    case kPolyWireframe:
        DrawWireframeEdges(object, settings.backfaceculling != 0, settings.antialiase != 0);
        break;
    case kPolyShaded:
    case kPolyTextured: {
        LitFaceDrawer drawer(scene, object, settings, currentMaterial);
        drawer.Draw(object);
        break;
    }
    default: break; // an unknown mode draws nothing
    }
}

} // namespace vistrel
