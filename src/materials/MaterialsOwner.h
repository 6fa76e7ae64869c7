#pragma once
// What the Materials dialog needs from the control that owns it and the scene. The
// control implements it, so nothing here depends on the control itself.

#include "materials/ChosenMapName.h"
#include "scene/Scene.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vistrel {

class MaterialsOwner {
public:
    virtual ~MaterialsOwner() = default;

    virtual Scene& scene() = 0;
    // Where the scene was read from (the `filename` property).
    virtual const std::string& filename() const = 0;
    // The scene's folder on this machine, or nullopt when the scene is not a local file.
    virtual std::optional<std::string> SceneFolderOnDisk() const = 0;
    // Where a map name of the scene lies on this machine, resolved as the texture downloads
    // resolve it; nullopt for a name the map-name rules refuse or a scene not on this machine.
    virtual std::optional<std::string> MapFileOnDisk(const std::string& mapFileName) const = 0;

    // The view changed: redraw it (without erasing).
    virtual void InvalidateControl() = 0;
    // A map's file name has been set: its texture is looked up or fetched the way the
    // texture chain fetches it. True when the map has a texture or one is on its way
    // (a WLM file); false when it gets none.
    virtual bool StartMapTexture(int32_t materialIndex, int32_t slot) = 0;
    // A chosen map file was refused; the owner tells the user why.
    virtual void ReportMapChoiceRefused(const std::string& chosenFile, const ChosenMapName& refusal) = 0;

    // The dialog is closing: the `dialogmaterial` property becomes `shown` and the control
    // is marked modified, without the property's change handling.
    virtual void SetDialogmaterial(bool shown) = 0;
    // The user closed the dialog's window: the owner closes and destroys the dialog once
    // the window's own handling has returned.
    virtual void MaterialsDialogCloseRequested() = 0;
};

} // namespace vistrel
