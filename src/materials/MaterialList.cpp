/*
 * Builds the rows of a material list and finds a material's row again. Sorting moves rows away
 * from scene order, so each item carries its scene index, and the lookup scans for that index.
 */
#include "materials/MaterialList.h"

#include <algorithm>
#include <cctype>

namespace vistrel {

namespace {

// When one name is a prefix of the other, the shorter comes first: "Brick" before "brick2".
int CompareIgnoringCase(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // tolower is undefined for negative values other than EOF, so a char with its high bit set
        // must become unsigned first.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool ListsBefore(const MaterialListItem& a, const MaterialListItem& b) {
    if (const int order = CompareIgnoringCase(a.name, b.name); order != 0) return order < 0;
    // Separates names that differ only in case: "Brick" before "brick".
    return a.name < b.name;
}

} // namespace

std::vector<MaterialListItem> SortedMaterialList(const Scene& scene) {
    std::vector<MaterialListItem> items;
    items.reserve(scene.materials.size());
    for (int32_t i = 0; i < scene.materialCount(); ++i)
        items.push_back(MaterialListItem{scene.materials[static_cast<size_t>(i)].name, i});
    std::stable_sort(items.begin(), items.end(), ListsBefore);
    return items;
}

int RowOfMaterial(const std::vector<MaterialListItem>& items, int32_t materialIndex) {
    for (size_t row = 0; row < items.size(); ++row)
        if (items[row].materialIndex == materialIndex) return static_cast<int>(row);
    return -1;
}

} // namespace vistrel
