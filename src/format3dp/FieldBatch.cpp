#include "format3dp/internal/FieldBatch.h"

#include "scene/LittleEndian.h"

#include <algorithm>
#include <bit>

namespace vistrel {

FieldBatch::FieldBatch(FieldReader& fields)
    : fields_(fields),
      start_(fields.Position()),
      chunkLeft_(fields.Remaining()),
      buffer_(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, chunkLeft_))) {}

bool FieldBatch::ReadF32(float& out, const char* field) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4, field)) return false;
    out = std::bit_cast<float>(ReadLittle32(bytes));
    return true;
}

bool FieldBatch::ReadSlow(void* out, size_t count, const char* field) {
    if (fields_.failed()) return false;
    const uint64_t left = chunkLeft_ - consumed_;
    if (count > left)
        return fields_.FailAt(Position(), DiagnosticCode::FieldCut,
                              {field, Num(static_cast<int64_t>(count)), Num(static_cast<int64_t>(left))});
    // The chunk lies within the stream (checked when the scene chunk was opened), so a
    // short read here means the stream itself failed.
    if (!Refill(count)) return fields_.FailAt(Position(), DiagnosticCode::FieldUnreadable, {field});
    return ReadBytes(out, count, field);
}

bool FieldBatch::Refill(size_t count) {
    // The unread rest moves to the front; then the buffer is topped up from the chunk.
    if (buffered_ > used_) std::memmove(buffer_.data(), buffer_.data() + used_, buffered_ - used_);
    buffered_ -= used_;
    used_ = 0;
    if (buffer_.size() < count) buffer_.resize(count);
    const uint64_t unread = chunkLeft_ - consumed_ - buffered_; // in the chunk, not yet in the buffer
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer_.size() - buffered_, unread));
    const size_t got = fields_.chunks().Read(buffer_.data() + buffered_, wanted);
    buffered_ += got;
    return buffered_ >= count;
}

void FieldBatch::Finish() {
    if (finished_) return;
    finished_ = true;
    fields_.chunks().stream().Seek(static_cast<int64_t>(Position()), StreamOrigin::Begin);
}

} // namespace vistrel
