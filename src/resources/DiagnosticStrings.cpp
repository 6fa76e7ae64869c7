// The texts of refused 3DP files and split records. Field names (`vertexSlots`,
// `leftOuter[0]`) come in as arguments and are the format's own, the same in both
// languages.

#include "resources/DiagnosticStringIds.h"
#include "resources/StringTable.h"

#include <array>

namespace vistrel::resources {
namespace {

// Builds a table of message texts, each entry pairing a numeric id with an English and a
// Portuguese wording, and hands it out through one function as a read-only view. Ids are a base
// from the header plus a code or kind, so a problem code finds its text by addition: code 17 gives
// 63110 + 17 = 63127. Sentences are composed in layers: a problem's text becomes the last argument
// of one of the two "at byte" frames, and a record's text can be the middle one. Codes 0 to 59
// fill 63110 to 63169 exactly, the whole range the header sets aside for them.
constexpr int D(int code) { return kStringDiagnosticFirst + code; }

// The numbers are written out in each entry, so moving a line changes no id, but renumbering a
// code means changing its entry too. Both wordings of an entry take the same arguments, and the
// numbered placeholders let a translation reorder them: with 0, 12 and 8, D(17) reads "corner 0
// vertex index 12 is outside the 8 vertex slots", while the Portuguese puts %2 before %1. Record
// and item kinds start at 1 here, so their bases have no entry, and only kinds 3, 5, 7 and 9 have
// a named form. Spelling out StringEntry lets std::array deduce its type and length.
constexpr std::array kDiagnosticStrings = {
    StringEntry{kStringDiagnosticAt, "at byte %1 (%2): %3", "no byte %1 (%2): %3"},
    StringEntry{kStringDiagnosticAtNoRecord, "at byte %1: %2", "no byte %1: %2"},

    // Chunk framing and field reads.
    StringEntry{D(0), "a chunk would nest deeper than %1 chunks", "um bloco ficaria aninhado em mais de %1 níveis"},
    StringEntry{D(1), "a chunk header needs 6 bytes but only %1 are there",
                "um cabeçalho de bloco precisa de 6 bytes, mas só há %1"},
    StringEntry{D(2), "chunk (type %1) has length %2, below the 6 header bytes",
                "bloco (tipo %1) tem comprimento %2, menor que os 6 bytes do cabeçalho"},
    StringEntry{D(3), "chunk (type %1) of %2 bytes runs past the end of its parent, %3 bytes away",
                "bloco (tipo %1) de %2 bytes passa do fim do bloco que o contém, a %3 bytes"},
    StringEntry{D(4), "%1 needs %2 bytes but its chunk has %3 left", "%1 precisa de %2 bytes, mas restam %3 no bloco"},
    StringEntry{D(5), "%1 could not be read", "%1 não pôde ser lido"},
    StringEntry{D(6), "%1 runs to the end of its chunk without a zero byte",
                "%1 vai até o fim do bloco sem um byte zero"},
    StringEntry{D(7), "%1 has no zero byte within %2 bytes", "%1 não tem byte zero nos primeiros %2 bytes"},
    StringEntry{D(8), "%1 %2 is negative", "%1 %2 é negativo"},
    StringEntry{D(9), "%1 %2 needs at least %3 bytes but its chunk has %4 left",
                "%1 %2 precisa de pelo menos %3 bytes, mas restam %4 no bloco"},
    // The scene chunk and its lists.
    StringEntry{D(10), "scene chunk length %1 is below %2", "comprimento do bloco da cena %1 é menor que %2"},
    StringEntry{D(11), "scene chunk of %1 bytes runs past the end of the %2 bytes there are",
                "bloco da cena de %1 bytes passa do fim dos %2 bytes que há"},
    StringEntry{D(12), "a second sub-chunk of type %1", "um segundo sub-bloco do tipo %1"},
    StringEntry{D(13), "map file name has no zero byte within 256 bytes",
                "nome do arquivo de mapa não tem byte zero nos primeiros 256 bytes"},
    // Faces, vertices and groups of an object.
    StringEntry{D(14), "material %1 names no material: the file has no materials chunk",
                "material %1 não indica nenhum material: o arquivo não tem bloco de materiais"},
    StringEntry{D(15), "material %1 names no material: the scene has 0 materials",
                "material %1 não indica nenhum material: a cena tem 0 materiais"},
    StringEntry{D(16), "material %1 is outside 0..%2 (the scene has %3 materials)",
                "material %1 está fora de 0..%2 (a cena tem %3 materiais)"},
    StringEntry{D(17), "corner %1 vertex index %2 is outside the %3 vertex slots",
                "índice de vértice %2 do canto %1 está fora das %3 posições de vértice"},
    StringEntry{D(18), "corner %1 names vertex slot %2, which is empty",
                "canto %1 indica a posição de vértice %2, que está vazia"},
    StringEntry{D(19), "uses vertex slot %1 in two corners", "usa a posição de vértice %1 em dois cantos"},
    StringEntry{D(20), "neighbour %1 reference %2 is outside 0..%3", "referência %2 do vizinho %1 está fora de 0..%3"},
    StringEntry{D(21), "neighbour %1 names face slot %2, which is empty",
                "vizinho %1 indica a posição de face %2, que está vazia"},
    StringEntry{D(22), "neighbour %1 is face slot %2, which does not name this face back across the same edge",
                "vizinho %1 é a posição de face %2, que não indica esta face de volta pela mesma aresta"},
    StringEntry{D(23), "splitCount %1 is negative", "splitCount %1 é negativo"},
    StringEntry{D(24), "splitCount %1 makes the object's split total overflow",
                "splitCount %1 faz o total de divisões do objeto transbordar"},
    StringEntry{D(25), "faceCount %1 is outside 0..%2", "faceCount %1 está fora de 0..%2"},
    StringEntry{D(26), "vertexCount %1 is outside 0..%2", "vertexCount %1 está fora de 0..%2"},
    StringEntry{D(27), "activeVertices %1 does not match the %2 present vertex slots",
                "activeVertices %1 não corresponde às %2 posições de vértice presentes"},
    StringEntry{D(28), "activeFaces %1 does not match the %2 present face slots",
                "activeFaces %1 não corresponde às %2 posições de face presentes"},
    StringEntry{D(29), "group %1 is outside the %2 groups", "grupo %1 está fora dos %2 grupos"},
    // A split record against the scene and its mesh.
    StringEntry{D(30), "object index %1 is outside the %2 objects", "índice de objeto %1 está fora dos %2 objetos"},
    StringEntry{D(31), "group index %1 is outside the %2 groups of object %3",
                "índice de grupo %1 está fora dos %2 grupos do objeto %3"},
    StringEntry{D(32), "moves %1 faces, more than %2", "move %1 faces, mais que %2"},
    StringEntry{D(33), "payload has %1 bytes, the narrow form with %2 moved faces has %3",
                "o conteúdo tem %1 bytes, a forma estreita com %2 faces movidas tem %3"},
    StringEntry{D(34), "payload has %1 bytes, the wide form with %2 moved faces has %3",
                "o conteúdo tem %1 bytes, a forma larga com %2 faces movidas tem %3"},
    StringEntry{D(35), "%1 %2 is not below the %3 materials", "%1 %2 não é menor que os %3 materiais"},
    StringEntry{D(36), "moved-face count %1 does not match its %2 entries",
                "número de faces movidas %1 não corresponde às suas %2 entradas"},
    StringEntry{D(37), "%1 %2 is not 0, 1 or 2", "%1 %2 não é 0, 1 ou 2"},
    StringEntry{D(38), "%1 %2 is outside the %3 vertex slots", "%1 %2 está fora das %3 posições de vértice"},
    StringEntry{D(39), "%1 %2 is outside the %3 face slots", "%1 %2 está fora das %3 posições de face"},
    StringEntry{D(40), "%1 %2 is an empty slot", "%1 %2 é uma posição vazia"},
    StringEntry{D(41), "%1 slot %2 is already occupied", "a posição %2 de %1 já está ocupada"},
    StringEntry{D(42), "leftFace and rightFace share slot %1", "leftFace e rightFace ocupam a mesma posição %1"},
    StringEntry{D(43), "splitVertex and newVertex share slot %1", "splitVertex e newVertex ocupam a mesma posição %1"},
    StringEntry{D(44), "%1 is splitVertex %2", "%1 é o splitVertex %2"},
    StringEntry{D(45), "leftVertex and rightVertex are both vertex %1", "leftVertex e rightVertex são ambos o vértice %1"},
    StringEntry{D(46), "moved face %1 does not have splitVertex %2 as a corner",
                "a face movida %1 não tem o splitVertex %2 como canto"},
    StringEntry{D(47), "moved face %1 is listed twice", "a face movida %1 aparece duas vezes"},
    StringEntry{D(48), "%1 face %2 does not have splitVertex %3 and %4 %5 as corners",
                "%1, face %2, não tem o splitVertex %3 e o %4 %5 como cantos"},
    StringEntry{D(49), "%1 faces %2 and %3 are not adjacent across the edge %4-%5",
                "%1: as faces %2 e %3 não são vizinhas pela aresta %4-%5"},
    StringEntry{D(50), "moves no faces, so leftOuter[0] and rightOuter[1] cannot border the new vertex",
                "não move nenhuma face, então leftOuter[0] e rightOuter[1] não podem tocar o novo vértice"},
    StringEntry{D(51), "%1 face %2 is not among the moved faces", "%1, face %2, não está entre as faces movidas"},
    StringEntry{D(52), "%1 face %2 is among the moved faces", "%1, face %2, está entre as faces movidas"},
    StringEntry{D(53), "moved face %1 borders face %2 across the edge %3-%4, which does not move with it",
                "a face movida %1 é vizinha da face %2 pela aresta %3-%4, que não se move com ela"},
    StringEntry{D(54), "moved face %1 is missing from the face list of splitVertex %2",
                "a face movida %1 falta na lista de faces do splitVertex %2"},
    StringEntry{D(55), "%1 %2 no longer has vertices %3 and %4 in corners %5 and %6",
                "%1 %2 já não tem os vértices %3 e %4 nos cantos %5 e %6"},
    StringEntry{D(56), "%1 %2 no longer borders face %3 across corner %4",
                "%1 %2 já não é vizinha da face %3 pelo canto %4"},
    StringEntry{D(57), "%1 %2 has lost an outer neighbour", "%1 %2 perdeu um vizinho externo"},
    StringEntry{D(58), "%1 %2 has outer neighbours that are not two distinct other faces",
                "%1 %2 tem vizinhos externos que não são duas outras faces distintas"},
    StringEntry{D(59), "%1 %2 is not held exactly once by each outer neighbour",
                "%1 %2 não é indicada exatamente uma vez por cada vizinho externo"},

    // Records, in the order of RecordKind (the file header has none).
    StringEntry{kStringRecordFirst + 1, "scene chunk", "bloco da cena"},
    StringEntry{kStringRecordFirst + 2, "cameras chunk", "bloco de câmeras"},
    StringEntry{kStringRecordFirst + 3, "camera %1", "câmera %1"},
    StringEntry{kStringRecordFirst + 4, "lights chunk", "bloco de luzes"},
    StringEntry{kStringRecordFirst + 5, "light %1", "luz %1"},
    StringEntry{kStringRecordFirst + 6, "materials chunk", "bloco de materiais"},
    StringEntry{kStringRecordFirst + 7, "material %1", "material %1"},
    StringEntry{kStringRecordFirst + 8, "objects chunk", "bloco de objetos"},
    StringEntry{kStringRecordFirst + 9, "object %1", "objeto %1"},
    StringEntry{kStringRecordFirst + 10, "split record %1", "registro de divisão %1"},
    StringEntry{kStringNamedRecordFirst + 3, "camera %1 %2", "câmera %1 %2"},
    StringEntry{kStringNamedRecordFirst + 5, "light %1 %2", "luz %1 %2"},
    StringEntry{kStringNamedRecordFirst + 7, "material %1 %2", "material %1 %2"},
    StringEntry{kStringNamedRecordFirst + 9, "object %1 %2", "objeto %1 %2"},
    // Items within a record, in the order of ItemKind.
    StringEntry{kStringItemFirst + 1, "vertex slot %1", "posição de vértice %1"},
    StringEntry{kStringItemFirst + 2, "face slot %1", "posição de face %1"},
    StringEntry{kStringItemFirst + 3, "group %1", "grupo %1"},
    StringEntry{kStringItemFirst + 4, "map slot %1", "mapa %1"},
};

} // namespace

// The span points straight at the table, which has static storage, so it stays valid for the life
// of the program and nothing is copied or allocated. Because the table is constexpr, its contents
// are fixed before any dynamic initialisation runs, and a call from another file's static
// initialiser already sees every entry. The length comes from the array's type, so a new entry is
// included without a count to update. The table itself has internal linkage, which makes this
// function the way other files reach it.
std::span<const StringEntry> DiagnosticStrings() { return kDiagnosticStrings; }

} // namespace vistrel::resources
