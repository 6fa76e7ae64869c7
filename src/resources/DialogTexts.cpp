#include "resources/DialogTexts.h"

#include <array>

namespace vistrel::resources {

namespace {
constexpr std::array kDialogTexts = {
    // About box: the same texts in both languages.
    DialogText{"about.caption", "About Vistrel Control", "About Vistrel Control"},
    DialogText{"about.version", "Vistrel Control, Version 1.0", "Vistrel Control, Version 1.0"},
    DialogText{"about.ok", "OK", "OK"},

    // Property page (its caption is string 200). The Portuguese "Backface Culling" has
    // no mnemonic; "Polymode", "Dither" and "Headlight" read the same in both languages.
    DialogText{"proppage.filename", "&Filename:", "&Arquivo:"},
    DialogText{"proppage.browse", "...", "..."},
    DialogText{"proppage.polymode", "&Polymode:", "&Polymode:"},
    DialogText{"proppage.polymode.points", "0 - Points", "0 - Pontos"},
    DialogText{"proppage.polymode.wireframe", "1 - Wireframe", "1 - Linhas"},
    DialogText{"proppage.polymode.shaded", "2 - Shaded", "2 - Sombreado"},
    DialogText{"proppage.polymode.textured", "3 - Textured", "3 - Texturizado"},
    DialogText{"proppage.backfaceculling", "&Backface Culling", "Eliminação de faces de trás"},
    DialogText{"proppage.dither", "&Dither", "&Dither"},
    DialogText{"proppage.headlight", "&Headlight", "&Headlight"},
    DialogText{"proppage.textureinterpolation", "&Texture Interpolation",
               "&Interpolação de texturas"},
    DialogText{"proppage.antialiase", "&Antialias Points/Lines", "&Antialiase Pontos/Linhas"},

    // RayTrace dialog. Its second button's text while a render runs or not is
    // strings 61230 / 61231; "raytrace.close" is the text it opens with.
    DialogText{"raytrace.caption", "RayTrace", "RayTrace"},
    DialogText{"raytrace.filename", "Filename:", "Arquivo:"},
    DialogText{"raytrace.browse", "...", "..."},
    DialogText{"raytrace.options", "Options", "Opções"},
    DialogText{"raytrace.maxraydepth", "Max ray &depth:", "&Max profundidade do raio:"},
    DialogText{"raytrace.antialias", "&Antialiase (depth/factor):", "&Antialiase (número/fator):"},
    DialogText{"raytrace.antialias.separator", "/", "/"},
    DialogText{"raytrace.castshadows", "Cast &Shadows", "Projetar &Sombras"},
    DialogText{"raytrace.resolution", "Resolution", "Resolução"},
    DialogText{"raytrace.resolution.view", "&View", "&Janela"},
    DialogText{"raytrace.resolution.custom", "&Custom", "&Personalizado"},
    DialogText{"raytrace.resolution.separator", "X", "X"},
    DialogText{"raytrace.image", "Image...", "Imagem..."},
    DialogText{"raytrace.start", "RayTrace", "RayTrace"},
    DialogText{"raytrace.close", "Close", "Fechar"},

    // Image View window and its menu; the command numbers are in the comments.
    DialogText{"imageview.caption", "Image View", "Imagem"},
    DialogText{"imageview.menu.file", "&File", "&Arquivo"},
    DialogText{"imageview.menu.saveimage", "&Save Image...", "&Salvar Imagem..."}, // 32863
    DialogText{"imageview.menu.edit", "&Edit", "&Editar"},
    DialogText{"imageview.menu.copy", "&Copy", "&Copiar"},                        // 32867
    DialogText{"imageview.menu.view", "&View", "E&xibir"},
    DialogText{"imageview.menu.mode1", "Mode &1", "Modo &1"},                     // 32864
    DialogText{"imageview.menu.mode2", "Mode &2", "Modo &2"},                     // 32865
    DialogText{"imageview.menu.correctaspect", "&Correct aspect", "&Corrigir aspecto"}, // 32868

    // Materials dialog. The Portuguese texts here are our own translation, worded like
    // the other dialogs' ("Arquivo", "Opções") and keeping the English mnemonics where
    // the Portuguese word has the letter.
    DialogText{"materials.caption", "Materials", "Materiais"},
    DialogText{"materials.name", "Name:", "Nome:"},
    DialogText{"materials.colors", "Colors", "Cores"},
    DialogText{"materials.parameters", "Parameters", "Parâmetros"},
    DialogText{"materials.mapping", "Mapping", "Mapeamento"},
    DialogText{"materials.color.ambient", "&Ambient:", "&Ambiente:"},
    DialogText{"materials.color.diffuse", "&Diffuse:", "&Difusa:"},
    DialogText{"materials.color.specular", "Specu&lar:", "Especu&lar:"},
    DialogText{"materials.shininess", "S&hininess:", "&Brilho:"},
    DialogText{"materials.shininessstrength", "Sh Strength:", "Intens. brilho:"},
    DialogText{"materials.selfillum", "S&elfillum:", "Au&toilum.:"},
    DialogText{"materials.opacity", "&Opacity:", "&Opacidade:"},
    DialogText{"materials.reflection", "Re&flection:", "Re&flexão:"},
    DialogText{"materials.refraction", "Refra&ction:", "Refra&ção:"},
    DialogText{"materials.map.diffuse", "Diff&use:", "Dif&usa:"},
    DialogText{"materials.map.opacity", "O&pacity:", "O&pacidade:"},
    DialogText{"materials.map.bump", "&Bump:", "&Relevo:"},
    DialogText{"materials.map.selfillum", "Self&illum:", "Auto&ilum.:"},
    DialogText{"materials.map.browse", "...", "..."},
};
} // namespace

std::span<const DialogText> DialogTexts() { return kDialogTexts; }

std::string_view LoadDialogText(std::string_view key) {
    return LoadDialogText(key, CurrentLanguage());
}

std::string_view LoadDialogText(std::string_view key, Language language) {
    for (const DialogText& text : kDialogTexts) {
        if (text.key == key) {
            return language == Language::BrazilianPortuguese ? text.portuguese : text.english;
        }
    }
    return {};
}

} // namespace vistrel::resources
