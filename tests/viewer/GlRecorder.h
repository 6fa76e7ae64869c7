#pragma once
// Records the GL calls the drawing code makes through the GlApi table, with their
// arguments, while forwarding each to real GL (so a recorded frame also draws, and
// queries such as GL_MAX_LIGHTS answer truthfully). One recorder at a time; it
// installs itself on construction and restores the direct table on destruction.

#include "viewer/GlApi.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::testing {

struct GlCall {
    std::string name;          // "glBegin", "gluPerspective", ...
    std::vector<double> args;  // scalars in order; for pointer arguments the values read
                               // through them (a texture image's pointer as 1 = set, 0 = null)

    double arg(size_t i) const { return args.at(i); }
    bool is(const std::string& callName) const { return name == callName; }
};

// One corner GL took from the vertex arrays in a glDrawArrays or glDrawElements call,
// with the attributes it took for it: the normal when the normal array was enabled, the
// texture coordinate (as the texture matrix maps it) when the texture coordinate array was.
struct DrawnCorner {
    GLenum primitive = 0;
    size_t call = 0; // index of the draw call in calls()
    std::array<double, 3> position{};
    std::optional<std::array<double, 3>> normal;
    std::optional<std::array<double, 2>> texCoord;
};

class GlRecorder {
public:
    GlRecorder();
    ~GlRecorder();
    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    const std::vector<GlCall>& calls() const { return calls_; }
    // Every corner drawn from arrays, in the order GL took them.
    const std::vector<DrawnCorner>& corners() const { return corners_; }
    void clear() {
        calls_.clear();
        corners_.clear();
    }

    int count(const std::string& name) const;
    int count(const std::function<bool(const GlCall&)>& matches) const;
    // Calls with this name and these leading arguments.
    std::vector<GlCall> matching(const std::string& name, const std::vector<double>& leadingArgs = {}) const;
    // Index of the first call at or after `from` with this name and leading arguments, or -1.
    int find(const std::string& name, const std::vector<double>& leadingArgs = {}, size_t from = 0) const;
    // The names of all calls, one per line, for failure messages.
    std::string Listing(size_t from = 0, size_t count = 60) const;

    static void Record(std::string name, std::vector<double> args);
    static void RecordCorner(DrawnCorner corner);
    static size_t CallCount();

private:
    std::vector<GlCall> calls_;
    std::vector<DrawnCorner> corners_;
};

} // namespace vistrel::testing
