#pragma once

namespace vistrel {

// The raytracer's spatial index over the scene's faces. The scene owns it and frees it
// with the geometry; the raytracer implements it.
class SpatialIndex {
public:
    virtual ~SpatialIndex() = default;
};

} // namespace vistrel
