#include "viewer/GlLibrary.h"

#include "viewer/CameraMatrices.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace vistrel {

namespace {

// Takes one entry point by name: the library's own export first (the function a program
// linked to libOSMesa would have called), else whatever its proc-address lookup gives.
// Records the first name found in neither.
class EntryPoints {
public:
    explicit EntryPoints(void* handle) : handle_(handle) {
        procAddress_ = reinterpret_cast<decltype(&::OSMesaGetProcAddress)>(dlsym(handle, "OSMesaGetProcAddress"));
    }

    template <class Function>
    void Take(Function& slot, const char* name) {
        void* found = dlsym(handle_, name);
        if (found == nullptr && procAddress_ != nullptr) found = reinterpret_cast<void*>(procAddress_(name));
        slot = reinterpret_cast<Function>(found);
        if (found == nullptr && missing_.empty()) missing_ = name;
    }

    const std::string& missing() const { return missing_; }

private:
    void* handle_;
    decltype(&::OSMesaGetProcAddress) procAddress_ = nullptr;
    std::string missing_;
};

void TakeOsMesaCalls(EntryPoints& entries, OsMesaCalls& calls) {
    entries.Take(calls.CreateContextExt, "OSMesaCreateContextExt");
    entries.Take(calls.MakeCurrent, "OSMesaMakeCurrent");
    entries.Take(calls.GetCurrentContext, "OSMesaGetCurrentContext");
    entries.Take(calls.DestroyContext, "OSMesaDestroyContext");
    entries.Take(calls.GetProcAddress, "OSMesaGetProcAddress");
}

// The entries of GlApi: 60 taken from the library and our own 3 matrix functions. A new
// entry needs a line in TakeGlCalls and a higher count here; the check below the
// function fails to compile until both are done.
constexpr std::size_t kGlApiEntries = 63;

void TakeGlCalls(EntryPoints& entries, GlApi& api) {
    entries.Take(api.ClearColor, "glClearColor");
    entries.Take(api.Clear, "glClear");
    entries.Take(api.Enable, "glEnable");
    entries.Take(api.Disable, "glDisable");
    entries.Take(api.BlendFunc, "glBlendFunc");
    entries.Take(api.TexParameteri, "glTexParameteri");
    entries.Take(api.PolygonMode, "glPolygonMode");
    entries.Take(api.ShadeModel, "glShadeModel");
    entries.Take(api.MatrixMode, "glMatrixMode");
    entries.Take(api.LoadIdentity, "glLoadIdentity");
    entries.Take(api.Color3f, "glColor3f");
    entries.Take(api.LightModeli, "glLightModeli");
    entries.Take(api.LightModelfv, "glLightModelfv");
    entries.Take(api.Lightfv, "glLightfv");
    entries.Take(api.Lightf, "glLightf");
    entries.Take(api.GetIntegerv, "glGetIntegerv");
    entries.Take(api.GetFloatv, "glGetFloatv");
    entries.Take(api.Begin, "glBegin");
    entries.Take(api.End, "glEnd");
    entries.Take(api.Vertex3fv, "glVertex3fv");
    entries.Take(api.Normal3fv, "glNormal3fv");
    entries.Take(api.TexCoord2fv, "glTexCoord2fv");
    entries.Take(api.Materialfv, "glMaterialfv");
    entries.Take(api.Materialf, "glMaterialf");
    entries.Take(api.TexImage2D, "glTexImage2D");
    entries.Take(api.GenTextures, "glGenTextures");
    entries.Take(api.BindTexture, "glBindTexture");
    entries.Take(api.DeleteTextures, "glDeleteTextures");
    entries.Take(api.EnableClientState, "glEnableClientState");
    entries.Take(api.DisableClientState, "glDisableClientState");
    entries.Take(api.VertexPointer, "glVertexPointer");
    entries.Take(api.NormalPointer, "glNormalPointer");
    entries.Take(api.TexCoordPointer, "glTexCoordPointer");
    entries.Take(api.DrawArrays, "glDrawArrays");
    entries.Take(api.DrawElements, "glDrawElements");
    entries.Take(api.LoadMatrixf, "glLoadMatrixf");
    entries.Take(api.MultMatrixd, "glMultMatrixd");
    entries.Take(api.MultMatrixf, "glMultMatrixf");
    entries.Take(api.Translated, "glTranslated");
    entries.Take(api.Translatef, "glTranslatef");
    entries.Take(api.Scalef, "glScalef");
    entries.Take(api.GetDoublev, "glGetDoublev");
    entries.Take(api.PushMatrix, "glPushMatrix");
    entries.Take(api.PopMatrix, "glPopMatrix");
    entries.Take(api.GetString, "glGetString");
    entries.Take(api.ClearDepth, "glClearDepth");
    entries.Take(api.DepthFunc, "glDepthFunc");
    entries.Take(api.PointSize, "glPointSize");
    entries.Take(api.LineWidth, "glLineWidth");
    entries.Take(api.CullFace, "glCullFace");
    entries.Take(api.TexEnvi, "glTexEnvi");
    entries.Take(api.PixelStorei, "glPixelStorei");
    entries.Take(api.Viewport, "glViewport");
    entries.Take(api.Finish, "glFinish");
    entries.Take(api.SelectBuffer, "glSelectBuffer");
    entries.Take(api.RenderMode, "glRenderMode");
    entries.Take(api.InitNames, "glInitNames");
    entries.Take(api.PushName, "glPushName");
    entries.Take(api.PopName, "glPopName");
    entries.Take(api.LoadName, "glLoadName");
    api.Perspective = MultiplyPerspective;
    api.LookAt = MultiplyLookAt;
    api.PickMatrix = MultiplyPickRegion;
}

// The table holds only function pointers, all of one size, so its size counts its entries.
static_assert(sizeof(GlApi) == kGlApiEntries * sizeof(void (*)()),
              "a new GlApi entry needs a line in TakeGlCalls and a higher kGlApiEntries");

// Whether every entry of the table is set (a line forgotten in TakeGlCalls is not).
bool EveryEntrySet(const GlApi& api) {
    std::array<void (*)(), kGlApiEntries> entries{};
    std::memcpy(entries.data(), &api, sizeof api);
    return std::all_of(entries.begin(), entries.end(), [](void (*entry)()) { return entry != nullptr; });
}

// The file the loader opened for the handle, for messages; the name searched for when the
// loader does not say.
std::string FileOf(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr && *map->l_name)
        return map->l_name;
    return kOsMesaLibraryName;
}

GlLibrary Open() {
    GlLibrary library;
    // RTLD_LOCAL keeps the library's gl* names out of the global lookup, where they would
    // meet glvnd's; RTLD_NOW reports a broken file here rather than at the first call.
    void* handle = dlopen(kOsMesaLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        library.error = why != nullptr ? why : std::string(kOsMesaLibraryName) + ": cannot be opened";
        return library;
    }
    EntryPoints entries(handle);
    TakeOsMesaCalls(entries, library.osmesa);
    TakeGlCalls(entries, library.api);
    if (!entries.missing().empty() || !EveryEntrySet(library.api)) {
        library.error = FileOf(handle) + ": it has no " +
                        (entries.missing().empty() ? "entry for every GL call the viewer makes" : entries.missing());
        library.api = GlApi{};
        library.osmesa = OsMesaCalls{};
        dlclose(handle);
        return library;
    }
    library.handle = handle;
    return library;
}

} // namespace

const GlLibrary& LoadGlLibrary() {
    static const GlLibrary library = [] {
        GlLibrary opened = Open();
        if (opened.loaded()) gl = opened.api;
        return opened;
    }();
    return library;
}

void* GlLibrarySymbol(const char* name) {
    const GlLibrary& library = LoadGlLibrary();
    return library.loaded() ? dlsym(library.handle, name) : nullptr;
}

} // namespace vistrel
