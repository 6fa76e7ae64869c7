/*
 * Swaps the global gl table for one whose recording entries note a call's name and arguments and
 * pass the call on to the direct table. The entries capture nothing, so they reach the live
 * recorder through file-level pointers that the constructor sets and the destructor clears. Calls
 * that shape the vertex arrays or the texture matrix also update a shadow copy in arrays. A draw
 * call is recorded first and then expanded, corner by corner, from that copy. The query methods at
 * the end search the list of calls without changing it.
 */
#include "viewer/GlRecorder.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace vistrel::testing {

namespace {

// Set and cleared together. activeCalls points at the calls_ member of the active recorder, so
// GlRecorder::clear() empties the vector but leaves this pointer valid.
GlRecorder* active = nullptr;
std::vector<GlCall>* activeCalls = nullptr;

// What the recorded calls have set of the client arrays and the texture matrix, so that
// a draw call can be read back as the corners GL takes from the arrays.
struct ArrayState {
    struct Array {
        bool enabled = false;
        int size = 0;
        // In bytes, as passed to GL; 0 means the entries are tightly packed.
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;

        // Reads the entry as GLfloat from client memory, so it holds for arrays given as GL_FLOAT
        // with a real address. With size 3 and stride 0 the step is 12 bytes and index 2 lies at
        // byte 24; with stride 32 it lies at byte 64.
        const GLfloat* At(GLint index) const {
            const GLsizei step = stride != 0 ? stride : static_cast<GLsizei>(size * sizeof(GLfloat));
            return reinterpret_cast<const GLfloat*>(static_cast<const char*>(pointer) + static_cast<ptrdiff_t>(index) * step);
        }
    };
    Array vertices, normals, texCoords;
    // This and the identity matrix below are GL's initial values. State set before the recorder
    // was installed is not seen here, so a test has to set what it relies on while recording.
    GLenum matrixMode = GL_MODELVIEW;
    std::array<GLfloat, 16> textureMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Gives nullptr for an array that is not tracked, such as GL_COLOR_ARRAY; callers test for it
    // and then only record and forward.
    Array* ArrayFor(GLenum array) {
        if (array == GL_VERTEX_ARRAY) return &vertices;
        if (array == GL_NORMAL_ARRAY) return &normals;
        if (array == GL_TEXTURE_COORD_ARRAY) return &texCoords;
        return nullptr;
    }
};

ArrayState arrays;

// Needs the draw call to be in the list already, because the corner refers to it by index. The
// position takes three floats, so the vertex array must have at least three components.
void RecordCornerAt(GLenum primitive, GLint index) {
    DrawnCorner corner;
    corner.primitive = primitive;
    // The draw call is the last one recorded: if it was the fifth, CallCount() is 5 and the index
    // is 4. With an empty list the subtraction would wrap round.
    corner.call = GlRecorder::CallCount() - 1;
    const GLfloat* position = arrays.vertices.At(index);
    corner.position = {position[0], position[1], position[2]};
    if (arrays.normals.enabled) {
        const GLfloat* normal = arrays.normals.At(index);
        corner.normal = std::array<double, 3>{normal[0], normal[1], normal[2]};
    }
    if (arrays.texCoords.enabled) {
        const GLfloat* uv = arrays.texCoords.At(index);
        const auto& m = arrays.textureMatrix; // column-major, (u, v, 0, 1)
        // Only u and v are computed and there is no division by q, so this fits matrices that
        // scale, rotate, shear or shift. With m[0] = 2, m[4] = 0 and m[12] = 0.5, a u of 0.25
        // becomes 1.0.
        corner.texCoord = std::array<double, 2>{m[0] * uv[0] + m[4] * uv[1] + m[12],
                                                m[1] * uv[0] + m[5] * uv[1] + m[13]};
    }
    GlRecorder::RecordCorner(corner);
}

// Copies the values during the call, so the record stays right when the caller reuses its buffer.
// At least count floats must be readable.
std::vector<double> Floats(const GLfloat* values, int count) {
    return std::vector<double>(values, values + count);
}

// Number of floats glLightfv / glMaterialfv / glLightModelfv read for a parameter.
int ParameterCount(GLenum pname) {
    switch (pname) {
    case GL_SPOT_DIRECTION: return 3;
    case GL_SHININESS:
    case GL_SPOT_EXPONENT:
    case GL_SPOT_CUTOFF:
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION: return 1;
    // Colours and GL_POSITION take four. A parameter that takes fewer needs a case above, or
    // Floats would read past the end of the caller's array.
    default: return 4;
    }
}

// Joins the enum arguments and the values read through a pointer into one flat list: a light, a
// parameter and four floats give six arguments, with the floats starting at index 2.
std::vector<double> With(std::vector<double> head, const std::vector<double>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

GlApi RecordingApi() {
    // Static, so that the lambdas below can use it without capturing it. It is fetched once, on
    // the first call, and is the table that the recording entries forward to.
    static const GlApi direct = DirectGlApi();
    GlApi api = direct; // calls not recorded go straight to GL
    api.ClearColor = [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
        GlRecorder::Record("glClearColor", {r, g, b, a});
        direct.ClearColor(r, g, b, a);
    };
    api.Clear = [](GLbitfield mask) {
        // The cast is needed because a braced list refuses an integer to double conversion as
        // narrowing. A double holds any 32-bit integer exactly, so masks and enums can later be
        // compared with ==.
        GlRecorder::Record("glClear", {static_cast<double>(mask)});
        direct.Clear(mask);
    };
    api.Enable = [](GLenum cap) {
        GlRecorder::Record("glEnable", {static_cast<double>(cap)});
        direct.Enable(cap);
    };
    api.Disable = [](GLenum cap) {
        GlRecorder::Record("glDisable", {static_cast<double>(cap)});
        direct.Disable(cap);
    };
    api.BlendFunc = [](GLenum s, GLenum d) {
        GlRecorder::Record("glBlendFunc", {static_cast<double>(s), static_cast<double>(d)});
        direct.BlendFunc(s, d);
    };
    api.TexParameteri = [](GLenum target, GLenum pname, GLint value) {
        GlRecorder::Record("glTexParameteri",
                           {static_cast<double>(target), static_cast<double>(pname), static_cast<double>(value)});
        direct.TexParameteri(target, pname, value);
    };
    api.PolygonMode = [](GLenum face, GLenum mode) {
        GlRecorder::Record("glPolygonMode", {static_cast<double>(face), static_cast<double>(mode)});
        direct.PolygonMode(face, mode);
    };
    api.ShadeModel = [](GLenum mode) {
        GlRecorder::Record("glShadeModel", {static_cast<double>(mode)});
        direct.ShadeModel(mode);
    };
    api.MatrixMode = [](GLenum mode) {
        GlRecorder::Record("glMatrixMode", {static_cast<double>(mode)});
        // Remembered because glLoadIdentity and glLoadMatrixf act on whichever matrix is current;
        // the shadow matrix may change only while this is GL_TEXTURE.
        arrays.matrixMode = mode;
        direct.MatrixMode(mode);
    };
    api.LoadIdentity = []() {
        GlRecorder::Record("glLoadIdentity", {});
        if (arrays.matrixMode == GL_TEXTURE) arrays.textureMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        direct.LoadIdentity();
    };
    api.Perspective = [](GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
        GlRecorder::Record("gluPerspective", {fovy, aspect, zNear, zFar});
        direct.Perspective(fovy, aspect, zNear, zFar);
    };
    api.LookAt = [](GLdouble ex, GLdouble ey, GLdouble ez, GLdouble tx, GLdouble ty, GLdouble tz, GLdouble ux,
                    GLdouble uy, GLdouble uz) {
        GlRecorder::Record("gluLookAt", {ex, ey, ez, tx, ty, tz, ux, uy, uz});
        direct.LookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz);
    };
    api.Color3f = [](GLfloat r, GLfloat g, GLfloat b) {
        GlRecorder::Record("glColor3f", {r, g, b});
        direct.Color3f(r, g, b);
    };
    api.LightModeli = [](GLenum pname, GLint value) {
        GlRecorder::Record("glLightModeli", {static_cast<double>(pname), static_cast<double>(value)});
        direct.LightModeli(pname, value);
    };
    api.LightModelfv = [](GLenum pname, const GLfloat* values) {
        GlRecorder::Record("glLightModelfv", With({static_cast<double>(pname)}, Floats(values, 4)));
        direct.LightModelfv(pname, values);
    };
    api.Lightfv = [](GLenum light, GLenum pname, const GLfloat* values) {
        GlRecorder::Record("glLightfv", With({static_cast<double>(light), static_cast<double>(pname)},
                                             Floats(values, ParameterCount(pname))));
        direct.Lightfv(light, pname, values);
    };
    api.Lightf = [](GLenum light, GLenum pname, GLfloat value) {
        GlRecorder::Record("glLightf", {static_cast<double>(light), static_cast<double>(pname), value});
        direct.Lightf(light, pname, value);
    };
    api.GetIntegerv = [](GLenum pname, GLint* values) {
        // GL has to answer first, since the record reads values[0]. Only that first value is kept:
        // for GL_VIEWPORT the record holds x, not the width or height.
        direct.GetIntegerv(pname, values);
        GlRecorder::Record("glGetIntegerv", {static_cast<double>(pname), static_cast<double>(values[0])});
    };
    api.GetFloatv = [](GLenum pname, GLfloat* values) {
        direct.GetFloatv(pname, values);
        // Notes that the query was made, not its answer; how many floats GL writes depends on
        // pname.
        GlRecorder::Record("glGetFloatv", {static_cast<double>(pname)});
    };
    api.Begin = [](GLenum mode) {
        GlRecorder::Record("glBegin", {static_cast<double>(mode)});
        direct.Begin(mode);
    };
    api.End = []() {
        GlRecorder::Record("glEnd", {});
        direct.End();
    };
    // Vertices sent between glBegin and glEnd appear only as calls. They make no DrawnCorner, so
    // corners() stays empty for a frame drawn this way.
    api.Vertex3fv = [](const GLfloat* v) {
        GlRecorder::Record("glVertex3fv", Floats(v, 3));
        direct.Vertex3fv(v);
    };
    api.Normal3fv = [](const GLfloat* v) {
        GlRecorder::Record("glNormal3fv", Floats(v, 3));
        direct.Normal3fv(v);
    };
    api.TexCoord2fv = [](const GLfloat* v) {
        GlRecorder::Record("glTexCoord2fv", Floats(v, 2));
        direct.TexCoord2fv(v);
    };
    api.Materialfv = [](GLenum face, GLenum pname, const GLfloat* values) {
        GlRecorder::Record("glMaterialfv", With({static_cast<double>(face), static_cast<double>(pname)},
                                                Floats(values, ParameterCount(pname))));
        direct.Materialfv(face, pname, values);
    };
    api.Materialf = [](GLenum face, GLenum pname, GLfloat value) {
        GlRecorder::Record("glMaterialf", {static_cast<double>(face), static_cast<double>(pname), value});
        direct.Materialf(face, pname, value);
    };
    api.TexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                        GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
        GlRecorder::Record("glTexImage2D",
                           {static_cast<double>(target), static_cast<double>(level),
                            static_cast<double>(internalFormat), static_cast<double>(width),
                            static_cast<double>(height), static_cast<double>(border), static_cast<double>(format),
                            static_cast<double>(type), pixels != nullptr ? 1.0 : 0.0});
        direct.TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    };
    api.GenTextures = [](GLsizei n, GLuint* names) {
        // The names exist only after GL has made them, so forwarding comes before recording. Two
        // textures named 5 and 6 are recorded as {2, 5, 6}, the same layout that glDeleteTextures
        // uses below.
        direct.GenTextures(n, names);
        std::vector<double> args{static_cast<double>(n)};
        for (GLsizei i = 0; i < n; ++i) args.push_back(names[i]);
        GlRecorder::Record("glGenTextures", std::move(args));
    };
    api.BindTexture = [](GLenum target, GLuint name) {
        GlRecorder::Record("glBindTexture", {static_cast<double>(target), static_cast<double>(name)});
        direct.BindTexture(target, name);
    };
    api.DeleteTextures = [](GLsizei n, const GLuint* names) {
        std::vector<double> args{static_cast<double>(n)};
        for (GLsizei i = 0; i < n; ++i) args.push_back(names[i]);
        GlRecorder::Record("glDeleteTextures", std::move(args));
        direct.DeleteTextures(n, names);
    };
    api.EnableClientState = [](GLenum array) {
        GlRecorder::Record("glEnableClientState", {static_cast<double>(array)});
        if (ArrayState::Array* state = arrays.ArrayFor(array)) state->enabled = true;
        direct.EnableClientState(array);
    };
    api.DisableClientState = [](GLenum array) {
        GlRecorder::Record("glDisableClientState", {static_cast<double>(array)});
        if (ArrayState::Array* state = arrays.ArrayFor(array)) state->enabled = false;
        direct.DisableClientState(array);
    };
    api.VertexPointer = [](GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
        GlRecorder::Record("glVertexPointer", {static_cast<double>(size), static_cast<double>(type),
                                               static_cast<double>(stride)});
        // Setting a pointer does not enable or disable an array in GL, so the flag is carried
        // over. That lets the enable call and the pointer call come in either order. The address
        // is kept here but is not among the recorded arguments.
        arrays.vertices = {arrays.vertices.enabled, size, stride, pointer};
        direct.VertexPointer(size, type, stride, pointer);
    };
    api.NormalPointer = [](GLenum type, GLsizei stride, const GLvoid* pointer) {
        GlRecorder::Record("glNormalPointer", {static_cast<double>(type), static_cast<double>(stride)});
        // glNormalPointer has no size argument because normals have three components; the 3 gives
        // a stride of 0 its 12-byte step.
        arrays.normals = {arrays.normals.enabled, 3, stride, pointer};
        direct.NormalPointer(type, stride, pointer);
    };
    api.TexCoordPointer = [](GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
        GlRecorder::Record("glTexCoordPointer", {static_cast<double>(size), static_cast<double>(type),
                                                 static_cast<double>(stride)});
        arrays.texCoords = {arrays.texCoords.enabled, size, stride, pointer};
        direct.TexCoordPointer(size, type, stride, pointer);
    };
    api.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
        GlRecorder::Record("glDrawArrays", {static_cast<double>(mode), static_cast<double>(first),
                                            static_cast<double>(count)});
        // Runs after Record, which RecordCornerAt relies on, and reads the arrays as they are at
        // this moment, so later edits to the vertex data do not alter the corners. A first of 4
        // and a count of 3 take vertices 4, 5 and 6.
        for (GLint k = 0; k < count; ++k) RecordCornerAt(mode, first + k);
        direct.DrawArrays(mode, first, count);
    };
    api.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
        GlRecorder::Record("glDrawElements", {static_cast<double>(mode), static_cast<double>(count),
                                              static_cast<double>(type)});
        for (GLsizei k = 0; k < count; ++k) {
            // The type decides how wide each index is in memory; anything but short or int is read
            // as bytes. Repeated indices give repeated corners, so 0, 1, 2, 2, 1, 3 gives six. The
            // indices pointer is read as client memory.
            const GLint index = type == GL_UNSIGNED_SHORT ? static_cast<const GLushort*>(indices)[k]
                                : type == GL_UNSIGNED_INT ? static_cast<GLint>(static_cast<const GLuint*>(indices)[k])
                                                          : static_cast<const GLubyte*>(indices)[k];
            RecordCornerAt(mode, index);
        }
        direct.DrawElements(mode, count, type, indices);
    };
    api.LoadMatrixf = [](const GLfloat* m) {
        GlRecorder::Record("glLoadMatrixf", Floats(m, 16));
        // GL's column-major layout is kept as it is, matching the element numbers used in
        // RecordCornerAt. Loads into other matrices are recorded but not shadowed.
        if (arrays.matrixMode == GL_TEXTURE) std::copy(m, m + 16, arrays.textureMatrix.begin());
        direct.LoadMatrixf(m);
    };
    return api;
}

// An empty leadingArgs matches on the name alone. Values are compared exactly, and floats were
// widened to double: a recorded 0.5f equals 0.5, but a recorded 0.1f equals only 0.1f, not 0.1.
bool StartsWith(const GlCall& call, const std::string& name, const std::vector<double>& leadingArgs) {
    if (call.name != name || call.args.size() < leadingArgs.size()) return false;
    for (size_t i = 0; i < leadingArgs.size(); ++i) {
        if (call.args[i] != leadingArgs[i]) return false;
    }
    return true;
}

} // namespace

GlRecorder::GlRecorder() {
    // Thrown before anything is changed. The destructor does not run for an object whose
    // constructor threw, so the recorder already at work stays installed.
    if (active != nullptr) throw std::logic_error("only one GlRecorder at a time");
    active = this;
    activeCalls = &calls_;
    // Drops array pointers left by an earlier recorder, whose memory may be gone by now.
    arrays = ArrayState{};
    gl = RecordingApi();
}

GlRecorder::~GlRecorder() {
    gl = DirectGlApi();
    active = nullptr;
    activeCalls = nullptr;
}

// Static so that the table's lambdas can call it; without a live recorder the call is dropped.
void GlRecorder::Record(std::string name, std::vector<double> args) {
    if (activeCalls != nullptr) activeCalls->push_back({std::move(name), std::move(args)});
}

void GlRecorder::RecordCorner(DrawnCorner corner) {
    if (active != nullptr) active->corners_.push_back(corner);
}

size_t GlRecorder::CallCount() { return activeCalls != nullptr ? activeCalls->size() : 0; }

int GlRecorder::count(const std::string& name) const {
    return count([&](const GlCall& call) { return call.name == name; });
}

int GlRecorder::count(const std::function<bool(const GlCall&)>& matches) const {
    int total = 0;
    for (const GlCall& call : calls_) total += matches(call) ? 1 : 0;
    return total;
}

// Returns copies, so the result outlives clear() and the recorder itself.
std::vector<GlCall> GlRecorder::matching(const std::string& name, const std::vector<double>& leadingArgs) const {
    std::vector<GlCall> found;
    for (const GlCall& call : calls_) {
        if (StartsWith(call, name, leadingArgs)) found.push_back(call);
    }
    return found;
}

// To walk through all matches, pass the last result plus one as from. A from past the end gives
// -1, which must be checked before it is used as an index into calls().
int GlRecorder::find(const std::string& name, const std::vector<double>& leadingArgs, size_t from) const {
    for (size_t i = from; i < calls_.size(); ++i) {
        if (StartsWith(calls_[i], name, leadingArgs)) return static_cast<int>(i);
    }
    return -1;
}

// Lists at most count calls starting at from, with their arguments: from 10 and count 60 cover
// indices 10 to 69. Enums print as plain numbers, so glBegin(GL_TRIANGLES) shows as glBegin(4).
std::string GlRecorder::Listing(size_t from, size_t count) const {
    std::ostringstream out;
    for (size_t i = from; i < calls_.size() && i < from + count; ++i) {
        out << i << ": " << calls_[i].name << "(";
        for (size_t a = 0; a < calls_[i].args.size(); ++a) out << (a ? ", " : "") << calls_[i].args[a];
        out << ")\n";
    }
    return out.str();
}

} // namespace vistrel::testing
