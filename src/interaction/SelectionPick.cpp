// GL selection pass and the choice of the nearest hit.

#include "interaction/SelectionPick.h"

#include "interaction/PickRegionFilter.h"
#include "scene/Scene.h"
#include "scene/ViewPlacement.h"

#include "viewer/GlApi.h"

#include <cassert>
#include <vector>

namespace vistrel {

namespace {

// A hit record here is 5 words (name count 2, min and max depth, object number, face
// slot). The first pass uses 500 words, room for 100 hits; a dense mesh can put more
// faces than that under one pixel, and GL then reports an overflow. Each face sent
// makes at most one record, so a second pass with five words per face sent always fits.
constexpr GLsizei kHitRecordWords = 5;
constexpr GLsizei kFirstBufferWords = 100 * kHitRecordWords;
// Holds the face's place on the name stack until the first glLoadName, which replaces the top name
// and needs one to be there.
constexpr GLuint kNoFaceName = 0xFFFFFFFF;

void SetUpPickProjection(const ViewState& viewState, const PickSettings& settings, float fov, int x, int y) {
    GLint viewport[4];
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    // One pixel around the click; GL counts y upward.
    gl.PickMatrix(x, viewport[3] - y, 1.0, 1.0, viewport);
    gl.Perspective(fov, settings.aspect, viewState.zNear, viewState.zFar);
    gl.MatrixMode(GL_MODELVIEW); // the last paint's camera stays
}

PickRegionFilter FilterForCurrentMatrices() {
    GLdouble projection[16], modelview[16], clip[16];
    gl.GetDoublev(GL_PROJECTION_MATRIX, projection);
    gl.GetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
            clip[column * 4 + row] = sum;
        }
    return PickRegionFilter(clip);
}

// Returns the number of faces sent.
size_t SendFaces(const Scene& scene, const PickRegionFilter& filter) {
    size_t facesSent = 0;
    GLuint objectNumber = 0;
    for (const MeshObject* object = scene.objectList; object; object = object->next, ++objectNumber) {
        gl.PushName(objectNumber);
        gl.PushName(kNoFaceName);
        const int32_t slots = object->faceSlots();
        for (int32_t slot = 0; slot < slots; ++slot) {
            const Face* face = object->faces[static_cast<size_t>(slot)];
            if (!face || !filter.MayTouch(*face)) continue;
            gl.LoadName(static_cast<GLuint>(slot));
            gl.Begin(GL_TRIANGLES);
            for (const Vertex* corner : face->vertices) gl.Vertex3fv(&corner->position.x);
            gl.End();
            ++facesSent;
        }
        gl.PopName();
        gl.PopName();
    }
    return facesSent;
}

struct NearestHit {
    GLuint objectNumber;
    GLuint faceSlot;
};

// The record with the smallest minimum depth (unsigned); the earlier one on a tie.
std::optional<NearestHit> NearestOf(const std::vector<GLuint>& buffer, GLint hits) {
    std::optional<NearestHit> nearest;
    GLuint nearestDepth = 0;
    size_t at = 0;
    for (GLint hit = 0; hit < hits; ++hit) {
        if (at + 3 > buffer.size()) break;
        const GLuint nameCount = buffer[at];
        const GLuint minDepth = buffer[at + 1];
        if (at + 3 + nameCount > buffer.size()) break;
        // Records of faces carry both names; others (none are sent) would be skipped.
        if (nameCount == 2 && buffer[at + 4] != kNoFaceName && (!nearest || minDepth < nearestDepth)) {
            nearest = NearestHit{buffer[at + 3], buffer[at + 4]};
            nearestDepth = minDepth;
        }
        at += 3 + nameCount;
    }
    return nearest;
}

// Turns the two names back into pointers; nullopt if the list is shorter than the number or the
// slot is empty.
std::optional<PickedFace> FaceOf(const Scene& scene, NearestHit hit) {
    MeshObject* object = scene.objectList;
    for (GLuint i = 0; object && i < hit.objectNumber; ++i) object = object->next;
    if (!object) return std::nullopt;
    Face* face = object->faceAt(hit.faceSlot);
    if (!face) return std::nullopt;
    return PickedFace{object, static_cast<int32_t>(hit.objectNumber), static_cast<int32_t>(hit.faceSlot), face};
}

struct SelectionPass {
    std::vector<GLuint> buffer;
    GLint hits = 0; // -1: the buffer overflowed
    size_t facesSent = 0;
};

// One selection pass through a pick region of one pixel at (x, y); the frame's
// projection is restored afterwards.
SelectionPass RunSelectionPass(const Scene& scene, const ViewState& viewState, const PickSettings& settings,
                               int x, int y, size_t bufferWords) {
    SelectionPass pass;
    pass.buffer.assign(bufferWords, 0);
    gl.SelectBuffer(static_cast<GLsizei>(bufferWords), pass.buffer.data());
    gl.RenderMode(GL_SELECT);
    gl.InitNames();
    SetUpPickProjection(viewState, settings, scene.view.fov, x, y);
    pass.facesSent = SendFaces(scene, FilterForCurrentMatrices());
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    gl.Finish();
    pass.hits = gl.RenderMode(GL_RENDER);
    return pass;
}

} // namespace

std::optional<PickedFace> PickFace(const Scene& scene, const ViewState& viewState, const PickSettings& settings,
                                   int x, int y) {
    gl.ShadeModel(GL_FLAT);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (settings.backfaceculling)
        gl.Enable(GL_CULL_FACE);
    else
        gl.Disable(GL_CULL_FACE);

    SelectionPass pass = RunSelectionPass(scene, viewState, settings, x, y, kFirstBufferWords);
    if (pass.hits < 0) {
        const size_t roomForEveryFace = (pass.facesSent + 1) * kHitRecordWords;
        pass = RunSelectionPass(scene, viewState, settings, x, y, roomForEveryFace);
        assert(pass.hits >= 0 && "one record per face sent always fits");
    }
    if (pass.hits <= 0) return std::nullopt;
    const std::optional<NearestHit> nearest = NearestOf(pass.buffer, pass.hits);
    if (!nearest) return std::nullopt;
    return FaceOf(scene, *nearest);
}

} // namespace vistrel
