/*
 * Turns a JPEG 2000 codestream in memory into an RGB picture through OpenJPEG's stream callbacks.
 * Read, Skip and Seek share one MemoryStream, whose position they move as the library asks for
 * data. Once header, image data and trailer have all been accepted, ToRgb interleaves the separate
 * component planes.
 */
#include "OpenJpegDecode.h"

#include "image/TextureOps.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace vistrel::bench {

namespace {

// Borrows the bytes, so the vector must outlive the stream. The callbacks keep the position
// between 0 and the size, which is why the subtractions from the size cannot wrap.
struct MemoryStream {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

OPJ_SIZE_T Read(void* into, OPJ_SIZE_T count, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    const size_t left = stream->bytes->size() - stream->at;
    // OpenJPEG takes -1, not 0, as the end of the data. With 100 bytes left, a request for 1000
    // returns 100 and the next one -1.
    if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
    const size_t taken = std::min<size_t>(count, left);
    std::memcpy(into, stream->bytes->data() + stream->at, taken);
    stream->at += taken;
    return taken;
}

OPJ_OFF_T Skip(OPJ_OFF_T count, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    // Stops at either end and reports the distance really moved: at 10 of 100 bytes, a skip of 200
    // moves 90.
    const OPJ_OFF_T moved = std::clamp<OPJ_OFF_T>(count, -static_cast<OPJ_OFF_T>(stream->at),
                                                  static_cast<OPJ_OFF_T>(stream->bytes->size() - stream->at));
    stream->at = static_cast<size_t>(static_cast<OPJ_OFF_T>(stream->at) + moved);
    return moved;
}

OPJ_BOOL Seek(OPJ_OFF_T to, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    // The position just past the last byte is allowed; the next Read then reports the end.
    if (to < 0 || static_cast<size_t>(to) > stream->bytes->size()) return OPJ_FALSE;
    stream->at = static_cast<size_t>(to);
    return OPJ_TRUE;
}

// Takes the first three components as R, G and B without colour conversion and ignores further
// ones. Planes of unequal size, as with subsampled chroma, are refused because one offset serves
// all three.
bool ToRgb(const opj_image_t& image, Texture& picture) {
    if (image.numcomps < 3) return false;
    const opj_image_comp_t* planes = image.comps;
    const int32_t width = static_cast<int32_t>(planes[0].w), height = static_cast<int32_t>(planes[0].h);
    for (int k = 0; k < 3; ++k)
        if (planes[k].w != planes[0].w || planes[k].h != planes[0].h || planes[k].prec != 8 || planes[k].data == nullptr)
            return false;
    Allocate(picture, width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.row(y);
        const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(width);
        // Samples are wide integers that may overshoot after lossy decoding; without the clamp,
        // 260 would wrap to 4.
        for (int32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<uint8_t>(std::clamp(planes[k].data[offset + x], 0, 255));
    }
    return true;
}

} // namespace

bool DecodeJpeg2000(const std::vector<uint8_t>& codestream, Texture& picture) {
    MemoryStream source{&codestream};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    // No free function is passed, because the source lives on this function's stack.
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, codestream.size());
    opj_stream_set_read_function(stream, Read);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    // Expects a bare codestream, as in a .j2k file, not the boxed JP2 format.
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Stays null if a step before the header fails; opj_image_destroy accepts null, so the cleanup
    // below serves every outcome.
    opj_image_t* image = nullptr;
    bool ok = opj_setup_decoder(codec, &parameters) && opj_codec_set_threads(codec, 1) &&
              opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
              opj_end_decompress(codec, stream);
    ok = ok && ToRgb(*image, picture);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return ok;
}

} // namespace vistrel::bench
