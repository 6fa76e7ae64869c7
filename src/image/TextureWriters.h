#pragma once
// Writing textures as files: an uncompressed 24-bit TGA image, or the WLM file exactly as
// it was downloaded; and the texture of a material's map slot beside a saved scene, at
// the map's own relative name, so the saved scene finds it again.

#include "scene/Material.h"
#include "scene/Scene.h"
#include "scene/Texture.h"

#include <string>

namespace vistrel {

// Writes `texture` as a TGA file at `path` (created or replaced): the 18-byte header
// (type 2, 24 bits, origin at the lower left), then the rows from the bottom row up, each
// pixel blue, green, red. Accepts textures of 3 bytes a pixel and of 1 (grey, or an index
// into the palette). False, with no new file left behind and an old one kept as it was,
// when the texture has no complete rows, is wider or taller than 65535 (the header's
// limit), or the file cannot be written completely (see scene/SafeFileReplace.h).
bool WriteTga(const Texture& texture, const std::string& path);

// Writes the texture's downloaded file bytes (rawData) unchanged at `path` (created or
// replaced). False when there are none (the download never completed) or the file cannot
// be written completely; no partial file is left behind and an old one is kept.
bool WriteRaw(const Texture& texture, const std::string& path);

enum class MapWriteResult {
    Written,
    NoTexture,      // the slot names no loaded texture (unused, -1, or outside the table)
    UnsafeName,     // the map name would leave the target folder: nothing is written
    AlreadyExists,  // a file of that name holding these very bytes is there: left untouched
    ExistsDifferent, // something else of that name is there (another file, a link): left untouched
    NothingToWrite, // the texture is incomplete: no rows (TGA) or no file bytes (WLM)
    WriteFailed,    // a folder or the file could not be created or written completely
};

// Writes the texture of `map` under `directory` (the saved file's folder with its trailing
// separator, or empty for the current folder) at the map's relative name, its extension
// replaced by ".tga" (asTga) or ".wlm" (MapTextureFileName); subfolders of the name are
// created. Map names come from files: only a name IsSafeMapName accepts is written, and
// every part of it is opened below `directory` without following symbolic links. An
// existing file is never overwritten, so maps sharing one texture write it once, and a
// save into the folder a scene came from keeps its files.
// `why`, when given, receives the system's reason for WriteFailed.
MapWriteResult WriteMapTexture(const Scene& scene, const std::string& directory, const MaterialMap& map, bool asTga,
                               std::string* why = nullptr);

// The relative file name a map's texture is written at: the map's name with every '\'
// turned into '/' and the text after the last "." of its last part replaced by "tga" or
// "wlm" unless it is that already in some case ("Tiles.WLM" stays; a last part without a
// "." is kept).
std::string MapTextureFileName(const MaterialMap& map, bool asTga);

} // namespace vistrel
