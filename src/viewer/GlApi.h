#pragma once
// The GL entry points the viewer calls, gathered in one table of function pointers.
// The table is filled from the off-screen GL library when that is first loaded
// (GlLibrary.h); until then every entry is null, and nothing may draw before a surface
// has been made current. Tests install recorders in it to check which calls a frame
// makes, in which order and with which arguments, while still forwarding to real GL.
//
// Perspective, LookAt and PickMatrix are not GL's: they are our own matrix code
// (CameraMatrices.h), kept in the table so that a recorded frame shows the camera it
// asked for.

#include <GL/gl.h>

namespace vistrel {

struct GlApi {
    decltype(&::glClearColor) ClearColor;
    decltype(&::glClear) Clear;
    decltype(&::glEnable) Enable;
    decltype(&::glDisable) Disable;
    decltype(&::glBlendFunc) BlendFunc;
    decltype(&::glTexParameteri) TexParameteri;
    decltype(&::glPolygonMode) PolygonMode;
    decltype(&::glShadeModel) ShadeModel;
    decltype(&::glMatrixMode) MatrixMode;
    decltype(&::glLoadIdentity) LoadIdentity;
    void (*Perspective)(GLdouble fovyDegrees, GLdouble aspect, GLdouble zNear, GLdouble zFar);
    void (*LookAt)(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble targetX, GLdouble targetY,
                   GLdouble targetZ, GLdouble upX, GLdouble upY, GLdouble upZ);
    decltype(&::glColor3f) Color3f;
    decltype(&::glLightModeli) LightModeli;
    decltype(&::glLightModelfv) LightModelfv;
    decltype(&::glLightfv) Lightfv;
    decltype(&::glLightf) Lightf;
    decltype(&::glGetIntegerv) GetIntegerv;
    decltype(&::glGetFloatv) GetFloatv;
    decltype(&::glBegin) Begin;
    decltype(&::glEnd) End;
    decltype(&::glVertex3fv) Vertex3fv;
    decltype(&::glNormal3fv) Normal3fv;
    decltype(&::glTexCoord2fv) TexCoord2fv;
    decltype(&::glMaterialfv) Materialfv;
    decltype(&::glMaterialf) Materialf;
    decltype(&::glTexImage2D) TexImage2D;
    // Texture objects (GL 1.1), which keep each texture's image between frames.
    decltype(&::glGenTextures) GenTextures;
    decltype(&::glBindTexture) BindTexture;
    decltype(&::glDeleteTextures) DeleteTextures;
    // Vertex arrays (GL 1.1), through which the meshes are drawn.
    decltype(&::glEnableClientState) EnableClientState;
    decltype(&::glDisableClientState) DisableClientState;
    decltype(&::glVertexPointer) VertexPointer;
    decltype(&::glNormalPointer) NormalPointer;
    decltype(&::glTexCoordPointer) TexCoordPointer;
    decltype(&::glDrawArrays) DrawArrays;
    decltype(&::glDrawElements) DrawElements;
    decltype(&::glLoadMatrixf) LoadMatrixf;
    // The matrix stack, which our camera matrices multiply onto.
    decltype(&::glMultMatrixd) MultMatrixd;
    decltype(&::glMultMatrixf) MultMatrixf;
    decltype(&::glTranslated) Translated;
    decltype(&::glTranslatef) Translatef;
    decltype(&::glScalef) Scalef;
    decltype(&::glGetDoublev) GetDoublev;
    decltype(&::glPushMatrix) PushMatrix;
    decltype(&::glPopMatrix) PopMatrix;
    // The off-screen surface: its checks, one-time state and end of frame.
    decltype(&::glGetString) GetString;
    decltype(&::glClearDepth) ClearDepth;
    decltype(&::glDepthFunc) DepthFunc;
    decltype(&::glPointSize) PointSize;
    decltype(&::glLineWidth) LineWidth;
    decltype(&::glCullFace) CullFace;
    decltype(&::glTexEnvi) TexEnvi;
    decltype(&::glPixelStorei) PixelStorei;
    decltype(&::glViewport) Viewport;
    decltype(&::glFinish) Finish;
    // Selection-mode picking.
    void (*PickMatrix)(GLdouble x, GLdouble y, GLdouble width, GLdouble height, const GLint viewport[4]);
    decltype(&::glSelectBuffer) SelectBuffer;
    decltype(&::glRenderMode) RenderMode;
    decltype(&::glInitNames) InitNames;
    decltype(&::glPushName) PushName;
    decltype(&::glPopName) PopName;
    decltype(&::glLoadName) LoadName;
};

// The table of the loaded GL library (loading it first if need be); all null when it
// cannot be loaded.
GlApi DirectGlApi();

// The table the drawing code calls through. Set when the GL library is loaded; swapped
// only by tests.
extern GlApi gl;

} // namespace vistrel
