#pragma once
// The GL and GLU entry points the drawing code calls, gathered in one table of function
// pointers. Production code uses the table as initialised (the library's own functions,
// one indirect call each); tests install recorders in it to check which calls a frame
// makes, in which order and with which arguments, while still forwarding to real GL.
//
// Only RenderScene, DrawObject and BindMaterial go through the table. The off-screen
// surface calls GL directly: its calls are not part of any drawing contract.

#include <GL/gl.h>
#include <GL/glu.h>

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
    decltype(&::gluPerspective) Perspective;
    decltype(&::gluLookAt) LookAt;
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
    // Vertex arrays (GL 1.1), through which the meshes are drawn.
    decltype(&::glEnableClientState) EnableClientState;
    decltype(&::glDisableClientState) DisableClientState;
    decltype(&::glVertexPointer) VertexPointer;
    decltype(&::glNormalPointer) NormalPointer;
    decltype(&::glTexCoordPointer) TexCoordPointer;
    decltype(&::glDrawArrays) DrawArrays;
    decltype(&::glDrawElements) DrawElements;
    decltype(&::glLoadMatrixf) LoadMatrixf;
};

// The table of the linked GL and GLU library.
GlApi DirectGlApi();

// The table the drawing code calls through. Swapped only by tests.
extern GlApi gl;

} // namespace vistrel
