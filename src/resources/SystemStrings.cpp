#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <array>

namespace vistrel::resources {

namespace {
// The string table of the system's own dialogs, menus and messages, sorted by number.
// Texts are byte for byte what the user sees, odd spacing included: file dialog
// filters keep their exact "description|pattern|...||" form because the file dialog
// splits them at the bars.
constexpr std::array kSystemStrings = {
    // The control's user type name. We put no maker's name in front of it.
    StringEntry{ids::kControlTypeName, "Vistrel Control", "Vistrel Control"},
    StringEntry{ids::kPropertyPageTypeName, "Vistrel Property Page", "Vistrel Property Page"},
    StringEntry{ids::kPropertyPageCaption, "General", "General"},

    StringEntry{ids::kStatusAllocatingImage, "Allocating image ...", "Alocando imagem ..."},
    StringEntry{ids::kStatusBuildingOctree, "Building octree ...", "Criando a octree ..."},
    StringEntry{ids::kStatusRaytracing, "Raytracing ...", "Raytracing ..."},
    StringEntry{ids::kStatusAntialiasing, "Antialiasing ...", "Antialiasing ..."},
    StringEntry{ids::kStatusRenderFinished, "Render finished", "Renderização terminada"},

    StringEntry{ids::kButtonCancel, "Cancel", "Cancelar"},
    StringEntry{ids::kButtonClose, "Close", "Fechar"},

    StringEntry{ids::kFilterTga, "TGA image (*.tga)|*.tga||", "imagem TGA (*.tga)|*.tga||"},
    // The Portuguese follows the 3DS half of 61241's Portuguese filter.
    StringEntry{ids::kFilter3ds, "3DS files (*.3ds)|*.3ds||", "arquivos 3DS (*.3ds)|*.3ds||"},
    StringEntry{ids::kConfirmCancelRaytrace, "Cancel raytrace ?", "Cancelar raytrace ?"},
    StringEntry{ids::kFilter3dp, "3DP files (*.3dp)|*.3dp||", "arquivos 3DP (*.3dp)|*.3dp||"},
    // The English text has always carried the Portuguese "imagens TGA" and the double
    // space after "all images"; both are kept as shipped. The Portuguese names every
    // entry the way 61236 and this text's own "imagens TGA" do.
    StringEntry{ids::kFilterMapImages,
                "all images  (*.bmp;*.tga;*.wlm)|*.bmp;*.tga;*.wlm|BMP images (*.bmp)|*.bmp|"
                "imagens TGA (*.tga)|*.tga|WLM images (*.wlm)|*.wlm||",
                "todas as imagens  (*.bmp;*.tga;*.wlm)|*.bmp;*.tga;*.wlm|imagens BMP (*.bmp)|*.bmp|"
                "imagens TGA (*.tga)|*.tga|imagens WLM (*.wlm)|*.wlm||"},
    StringEntry{ids::kFilter3dpOr3ds, "3DP files (*.3dp)|*.3dp|3DS files (*.3ds)|*.3ds||",
                "arquivos 3DP (*.3dp)|*.3dp|arquivos 3DS (*.3ds)|*.3ds||"},
    StringEntry{ids::kRaytraceNotReady, "Can not raytrace. Async file download not finished.",
                "Raytrace não pode ser executado pois a leitura do arquivo não foi concluída."},
    StringEntry{ids::kSaveAccessDenied, "Error saving file. Access denied.",
                "Erro salvando arquivo. Acesso negado."},
};
} // namespace

std::span<const StringEntry> SystemStrings() { return kSystemStrings; }

} // namespace vistrel::resources
