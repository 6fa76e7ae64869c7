/*
 * Keeps the values in a function-local static, so callers share one object by reference.
 */
#include "raytrace/RayTraceSettings.h"

namespace vistrel {

RayTraceSettings& RememberedRayTraceSettings() {
    static RayTraceSettings settings;
    return settings;
}

} // namespace vistrel
