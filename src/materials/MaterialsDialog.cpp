#include "materials/MaterialsDialog.h"

#include "materials/MaterialNumbers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace vistrel {

namespace {

// A map row of the dialog: the map slot it edits and its controls.
struct MapRow {
    int slot;
    MaterialsItem file;
    MaterialsItem browse;
    std::optional<MaterialsItem> amount; // the diffuse texture has none
};

constexpr MapRow kMapRows[] = {
    {kMapTexture, MaterialsItem::DiffuseMapFile, MaterialsItem::DiffuseMapBrowse, std::nullopt},
    {kMapOpacity, MaterialsItem::OpacityMapFile, MaterialsItem::OpacityMapBrowse, MaterialsItem::OpacityMapAmount},
    {kMapBump, MaterialsItem::BumpMapFile, MaterialsItem::BumpMapBrowse, MaterialsItem::BumpMapAmount},
    {kMapSelfIllumination, MaterialsItem::SelfIllumMapFile, MaterialsItem::SelfIllumMapBrowse,
     MaterialsItem::SelfIllumMapAmount},
};

constexpr MaterialsItem kSwatches[] = {MaterialsItem::AmbientSwatch, MaterialsItem::DiffuseSwatch,
                                       MaterialsItem::SpecularSwatch};

// Every swatch, field and button that edits the current material.
constexpr MaterialsItem kEditors[] = {
    MaterialsItem::AmbientSwatch,      MaterialsItem::DiffuseSwatch,     MaterialsItem::SpecularSwatch,
    MaterialsItem::Shininess,          MaterialsItem::ShininessStrength, MaterialsItem::SelfIllumination,
    MaterialsItem::Opacity,            MaterialsItem::Reflection,        MaterialsItem::Refraction,
    MaterialsItem::OpacityMapAmount,   MaterialsItem::BumpMapAmount,     MaterialsItem::SelfIllumMapAmount,
    MaterialsItem::DiffuseMapBrowse,   MaterialsItem::OpacityMapBrowse,  MaterialsItem::BumpMapBrowse,
    MaterialsItem::SelfIllumMapBrowse,
};

const MapRow* RowOfItem(MaterialsItem item) {
    for (const MapRow& row : kMapRows)
        if (row.file == item || row.browse == item || row.amount == item) return &row;
    return nullptr;
}

// The value a decimal field edits, other than the opacity (which shows 1 - transparency).
float* DecimalOf(Material& material, MaterialsItem field) {
    switch (field) {
    case MaterialsItem::Shininess: return &material.shininess;
    case MaterialsItem::ShininessStrength: return &material.shininessStrength;
    case MaterialsItem::SelfIllumination: return &material.selfIllumination;
    case MaterialsItem::Reflection: return &material.reflection;
    case MaterialsItem::Refraction: return &material.refraction;
    default: return nullptr;
    }
}

float* ColourOf(Material& material, MaterialsItem swatch) {
    switch (swatch) {
    case MaterialsItem::AmbientSwatch: return material.ambient;
    case MaterialsItem::DiffuseSwatch: return material.diffuse;
    case MaterialsItem::SpecularSwatch: return material.specular;
    default: return nullptr;
    }
}

std::string FileNameOf(const MaterialMap& map) { return std::string(map.fileName, strnlen(map.fileName, sizeof map.fileName)); }

void SetFileName(MaterialMap& map, const std::string& name) {
    std::memset(map.fileName, 0, sizeof map.fileName);
    std::memcpy(map.fileName, name.data(), std::min(name.size(), sizeof map.fileName - 1));
}

} // namespace

ScreenRect& LastMaterialsDialogRect() {
    static ScreenRect last; // left -1 until a dialog has been closed
    return last;
}

CMaterialsDialog::CMaterialsDialog(MaterialsOwner& owner, MaterialsViewFactory* views)
    : owner_(owner), view_(views ? views->CreateMaterialsView(*this) : nullptr) {
    if (!view_) view_ = std::make_unique<HiddenMaterialsView>();
    const ScreenRect& last = LastMaterialsDialogRect();
    if (last.left != -1) view_->MoveTo(last.left, last.top);
    FillList();
    view_->Show();
}

CMaterialsDialog::~CMaterialsDialog() = default;

Material* CMaterialsDialog::Current() {
    Scene& scene = owner_.scene();
    if (currentMaterial_ < 0 || currentMaterial_ >= scene.materialCount()) return nullptr;
    return &scene.materials[static_cast<size_t>(currentMaterial_)];
}

void CMaterialsDialog::FillList() {
    items_ = SortedMaterialList(owner_.scene());
    view_->SetListItems(items_);
    view_->SetListSelection(items_.empty() ? -1 : 0);
    currentMaterial_ = items_.empty() ? -1 : items_.front().materialIndex;
    ShowMaterial();
}

void CMaterialsDialog::RefillMaterials() { FillList(); }

void CMaterialsDialog::ForgetMaterials() {
    items_.clear();
    currentMaterial_ = -1;
    view_->SetListItems(items_);
    view_->SetListSelection(-1);
    ShowNoMaterial();
}

// The list finds the picked material by its index, not by its name: two materials may
// share a name, or one name may start another.
void CMaterialsDialog::SelectMaterial(int32_t materialIndex) {
    const int row = RowOfMaterial(items_, materialIndex);
    if (row < 0) return;
    view_->SetListSelection(row);
    OnSelectionChange(row);
}

void CMaterialsDialog::OnSelectionChange(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    currentMaterial_ = items_[static_cast<size_t>(row)].materialIndex;
    ShowMaterial();
}

// The fields show the current material. The amount of a map, and the parameter a map
// replaces (the opacity and the self-illumination), are enabled by whether the map
// names a file.
void CMaterialsDialog::ShowMaterial() {
    Material* material = Current();
    if (material == nullptr) {
        ShowNoMaterial();
        return;
    }
    for (const MaterialsItem item : kEditors) view_->EnableItem(item, true);
    for (const MapRow& row : kMapRows) {
        const MaterialMap& map = material->maps[row.slot];
        if (row.amount) view_->SetItemText(*row.amount, FormatWholeNumber(map.amount));
        view_->SetItemText(row.file, FileNameOf(map));
    }
    const bool opacityMap = material->maps[kMapOpacity].used();
    const bool selfIllumMap = material->maps[kMapSelfIllumination].used();
    view_->EnableItem(MaterialsItem::OpacityMapAmount, opacityMap);
    view_->EnableItem(MaterialsItem::Opacity, !opacityMap);
    view_->EnableItem(MaterialsItem::BumpMapAmount, material->maps[kMapBump].used());
    view_->EnableItem(MaterialsItem::SelfIllumMapAmount, selfIllumMap);
    view_->EnableItem(MaterialsItem::SelfIllumination, !selfIllumMap);

    view_->SetItemText(MaterialsItem::Opacity, FormatDecimal(1.0f - material->transparency));
    for (const MaterialsItem field : {MaterialsItem::Shininess, MaterialsItem::ShininessStrength,
                                      MaterialsItem::SelfIllumination, MaterialsItem::Reflection,
                                      MaterialsItem::Refraction})
        view_->SetItemText(field, FormatDecimal(*DecimalOf(*material, field)));
    PaintSwatches();
}

// Without a current material every field is empty and nothing can be edited.
void CMaterialsDialog::ShowNoMaterial() {
    for (const MaterialsItem item : kEditors) {
        view_->EnableItem(item, false);
        view_->SetItemText(item, {});
    }
    for (const MapRow& row : kMapRows) view_->SetItemText(row.file, {});
    PaintSwatches();
}

void CMaterialsDialog::PaintSwatches() {
    Material* material = Current();
    for (const MaterialsItem swatch : kSwatches) {
        if (material == nullptr)
            view_->PaintSwatch(swatch, std::nullopt);
        else
            view_->PaintSwatch(swatch, SwatchColour(ColourOf(*material, swatch)));
    }
}

void CMaterialsDialog::OnSwatchClicked(MaterialsItem swatch) {
    Material* material = Current();
    if (material == nullptr) return;
    float* colour = ColourOf(*material, swatch);
    if (colour == nullptr) return;
    const std::optional<Rgb8> chosen = view_->AskColour(SwatchColour(colour));
    if (!chosen) return;
    // The picker is modal: the scene may have changed under it.
    material = Current();
    if (material == nullptr) return;
    StoreSwatchColour(*chosen, ColourOf(*material, swatch));
    PaintSwatches();
    owner_.InvalidateControl();
}

// The value is taken when the field is left. Text that does not start with a number
// leaves the value as it was; either way the field shows the stored value again. No
// range is enforced: an opacity of 1.5 gives a transparency of -0.5.
void CMaterialsDialog::OnFieldLeft(MaterialsItem field, std::string_view text) {
    Material* material = Current();
    if (material == nullptr) return;
    if (field == MaterialsItem::Opacity) {
        if (const std::optional<float> opacity = ReadDecimal(text)) material->transparency = 1.0f - *opacity;
        view_->SetItemText(field, FormatDecimal(1.0f - material->transparency));
        return;
    }
    if (float* value = DecimalOf(*material, field)) {
        if (const std::optional<float> read = ReadDecimal(text)) {
            const bool changed = *read != *value;
            *value = *read;
            if (changed) owner_.InvalidateControl();
        }
        view_->SetItemText(field, FormatDecimal(*value));
        return;
    }
    const MapRow* row = RowOfItem(field);
    if (row == nullptr || row->amount != field) return;
    MaterialMap& map = material->maps[row->slot];
    if (const std::optional<int32_t> amount = ReadWholeNumber(text))
        map.amount = static_cast<int16_t>(static_cast<uint16_t>(*amount)); // its low 16 bits
    view_->SetItemText(field, FormatWholeNumber(map.amount));
}

// Chooses a map's file. Cancelling the chooser removes the map (the file fields are
// read-only, so this is how a map is taken away). A chosen file becomes the map's name
// relative to the scene's folder, and its texture is fetched as the scene's own are; a
// file outside that folder is refused and the map stays as it was.
void CMaterialsDialog::BrowseMap(MaterialsItem browseButton) {
    const MapRow* row = RowOfItem(browseButton);
    if (row == nullptr || row->browse != browseButton || Current() == nullptr) return;
    const int32_t materialIndex = currentMaterial_;
    // The chooser opens on the map's present file, or else in the scene's folder.
    const std::optional<std::string> sceneFolder = owner_.SceneFolderOnDisk();
    const std::string present = FileNameOf(Current()->maps[row->slot]);
    const std::optional<std::string> presentFile = present.empty() ? std::nullopt : owner_.MapFileOnDisk(present);
    const std::optional<std::string> chosen = view_->AskMapFile(presentFile.value_or(sceneFolder.value_or("")));
    // The chooser is modal: the scene may have changed under it.
    if (currentMaterial_ != materialIndex || Current() == nullptr) return;
    MaterialMap& map = Current()->maps[row->slot];

    std::string name;
    if (chosen) {
        const ChosenMapName choice = MapNameForChosenFile(owner_.filename(), sceneFolder, *chosen);
        if (!choice.ok()) {
            owner_.ReportMapChoiceRefused(*chosen, choice);
            return;
        }
        name = choice.name;
    }
    // A slot that held no map has no placement either: the new map covers the surface once.
    if (!map.used() && map.uScale == 0.0f && map.vScale == 0.0f) map.uScale = map.vScale = 1.0f;
    SetFileName(map, name);
    bool textured = false;
    if (name.empty()) {
        map.textureIndex = -1;
    } else {
        view_->ShowWaitCursor(true);
        textured = owner_.StartMapTexture(materialIndex, row->slot);
        view_->ShowWaitCursor(false);
    }
    view_->SetItemText(row->file, name);
    // The amount of a map that will have a texture can be edited, and the parameter such a
    // map replaces cannot.
    if (row->amount) view_->EnableItem(*row->amount, textured);
    if (row->slot == kMapOpacity) view_->EnableItem(MaterialsItem::Opacity, !textured);
    if (row->slot == kMapSelfIllumination) view_->EnableItem(MaterialsItem::SelfIllumination, !textured);
    owner_.InvalidateControl();
}

void CMaterialsDialog::Close() {
    if (const std::optional<ScreenRect> place = view_->WindowRect()) LastMaterialsDialogRect() = *place;
    owner_.SetDialogmaterial(false);
}

} // namespace vistrel
