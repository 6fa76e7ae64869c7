#pragma once
// The Materials dialog's name list: one item per material of the scene, sorted by name
// the way a sorted list box sorts (ignoring case), each item carrying the material's
// index in the scene.

#include "scene/Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct MaterialListItem {
    std::string name;
    int32_t materialIndex = -1;
};

// The items in list order: by name ignoring ASCII case, then by the name's bytes, then
// in scene order, so equal names keep the order the scene gives them.
std::vector<MaterialListItem> SortedMaterialList(const Scene& scene);

// The row of the item for a material, or -1 when none names it.
int RowOfMaterial(const std::vector<MaterialListItem>& items, int32_t materialIndex);

} // namespace vistrel
