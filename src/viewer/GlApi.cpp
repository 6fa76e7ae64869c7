#include "viewer/GlApi.h"

namespace vistrel {

GlApi DirectGlApi() {
    return GlApi{
        ::glClearColor, ::glClear,        ::glEnable,      ::glDisable,     ::glBlendFunc,
        ::glTexParameteri, ::glPolygonMode, ::glShadeModel, ::glMatrixMode, ::glLoadIdentity,
        ::gluPerspective, ::gluLookAt,    ::glColor3f,     ::glLightModeli, ::glLightModelfv,
        ::glLightfv,      ::glLightf,     ::glGetIntegerv, ::glGetFloatv,   ::glBegin,       ::glEnd,
        ::glVertex3fv,    ::glNormal3fv,  ::glTexCoord2fv, ::glMaterialfv,  ::glMaterialf,
        ::glTexImage2D,
        ::glEnableClientState, ::glDisableClientState, ::glVertexPointer, ::glNormalPointer,
        ::glTexCoordPointer, ::glDrawArrays, ::glDrawElements, ::glLoadMatrixf,
    };
}

GlApi gl = DirectGlApi();

} // namespace vistrel
