#pragma once
// The fixed texts of the dialogs and menus (captions, labels, buttons, list items,
// menu items) in both languages, keyed by a stable dotted name such as
// "raytrace.castshadows" or "imageview.menu.copy". Texts that a program changes at run
// time (a button that turns from Close into Cancel, status lines, file filters) are in
// the numbered string table instead (StringTable.h).
//
// Keys are "<dialog>.<control>": about, proppage, raytrace, imageview, materials.
// An '&' marks the mnemonic letter of the following character.

#include "resources/StringTable.h"

#include <span>
#include <string_view>

namespace vistrel::resources {

struct DialogText {
    const char* key;
    const char* english;
    const char* portuguese;
};

std::span<const DialogText> DialogTexts();

// The text of a key in the current (or a given) language; "" when the key is unknown.
// The view points into static storage.
std::string_view LoadDialogText(std::string_view key);
std::string_view LoadDialogText(std::string_view key, Language language);

} // namespace vistrel::resources
