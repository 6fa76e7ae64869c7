#include "viewer/DrawObject.h"

#include "scene/MapCoords.h"
#include "scene/Scene.h"
#include "viewer/BindMaterial.h"
#include "viewer/DisplaySettings.h"
#include "viewer/GlApi.h"

namespace vistrel {

namespace {

const GLfloat* Coordinates(const Vec3& v) { return &v.x; }

void DrawPoints(const MeshObject& object) {
    const auto vertex = gl.Vertex3fv;
    gl.Begin(GL_POINTS);
    for (const Vertex* present : object.vertices.presentElements()) vertex(Coordinates(present->position));
    gl.End();
}

// Lighting is off in this mode and the polygon mode outlines the triangles, so only
// positions are sent.
void DrawWireframe(const MeshObject& object) {
    const auto vertex = gl.Vertex3fv;
    gl.Begin(GL_TRIANGLES);
    for (const Face* face : object.faces.presentElements()) {
        for (const Vertex* corner : face->vertices) vertex(Coordinates(corner->position));
    }
    gl.End();
}

// Shaded and textured faces, with material switches between consecutive faces.
class LitFaceEmitter {
public:
    LitFaceEmitter(const Scene& scene, const DisplaySettings& settings, int currentMaterial)
        : scene_(scene),
          textured_(settings.polymode == kPolyTextured),
          smooth_(settings.shademode != 0),
          currentMaterial_(currentMaterial) {}

    void Draw(const MeshObject& object) {
        gl.Begin(GL_TRIANGLES);
        for (const Face* face : object.faces.presentElements()) {
            SwitchMaterialFor(object.faceMark(*face).material);
            if (smooth_) {
                EmitSmooth(object, *face);
            } else {
                EmitFlat(object, *face);
            }
        }
        gl.End();
    }

private:
    // A material index outside the scene's table (a scene only the reader's checks keep
    // consistent) keeps the current binding rather than reading past the table.
    void SwitchMaterialFor(int wanted) {
        if (wanted == currentMaterial_ || wanted >= scene_.materialCount()) return;
        gl.End();
        currentMaterial_ = wanted;
        BindMaterial(scene_, scene_.materials[static_cast<size_t>(wanted)], textured_);
        gl.Begin(GL_TRIANGLES);
    }

    // The texture coordinate of a corner through map slot 0 of the current material;
    // done whether or not the object carries coordinates (they are zero then).
    void EmitTexCoord(const MeshObject& object, const Vertex& corner) const {
        const float* const texCoord = object.texCoordOf(corner);
        float uv[2] = {texCoord[0], texCoord[1]};
        if (currentMaterial_ >= 0) {
            TransformMapCoords(uv[0], uv[1],
                               scene_.materials[static_cast<size_t>(currentMaterial_)].maps[kMapTexture]);
        }
        texCoord_(uv);
    }

    void EmitSmooth(const MeshObject& object, const Face& face) const {
        for (const Vertex* corner : face.vertices) {
            if (textured_) EmitTexCoord(object, *corner);
            normal_(Coordinates(corner->normal));
            vertex_(Coordinates(corner->position));
        }
    }

    void EmitFlat(const MeshObject& object, const Face& face) const {
        normal_(Coordinates(face.normal));
        for (const Vertex* corner : face.vertices) {
            if (textured_) EmitTexCoord(object, *corner);
            vertex_(Coordinates(corner->position));
        }
    }

    const Scene& scene_;
    const bool textured_;
    const bool smooth_;
    int currentMaterial_; // -1 = none bound (a scene without materials)
    // Hot-loop entry points, read from the table once per object.
    decltype(GlApi::Vertex3fv) vertex_ = gl.Vertex3fv;
    decltype(GlApi::Normal3fv) normal_ = gl.Normal3fv;
    decltype(GlApi::TexCoord2fv) texCoord_ = gl.TexCoord2fv;
};

} // namespace

void DrawObject(const Scene& scene, const MeshObject& object, const DisplaySettings& settings) {
    const bool textured = settings.polymode == kPolyTextured;
    int currentMaterial = -1;
    if (scene.materialCount() > 0) {
        BindMaterial(scene, scene.materials[0], textured);
        currentMaterial = 0;
    }
    switch (settings.polymode) {
    case kPolyPoints: DrawPoints(object); break;
    case kPolyWireframe: DrawWireframe(object); break;
    case kPolyShaded:
    case kPolyTextured: LitFaceEmitter(scene, settings, currentMaterial).Draw(object); break;
    default: break; // an unknown mode draws nothing
    }
}

} // namespace vistrel
