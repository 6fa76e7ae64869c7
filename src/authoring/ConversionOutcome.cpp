/*
 * Turns a conversion's result, or its error, into one run of bytes and back. Encode fixes the
 * field order and is run twice by EncodeConversionOutcome, first on an Encoder that only counts
 * and then on one that writes. The bytes carry no field tags, so DecodeConversionOutcome has to
 * read in exactly the order Encode writes, and a change to one needs the same change in the other.
 * A Decoder that runs out of input stays failed, which lets its callers check ok() at loops and at
 * the end instead of after each read.
 */
#include "authoring/ConversionOutcome.h"

#include <cstring>

namespace vistrel {
namespace {

// Writes into `out`, or only counts the bytes it would write (`counting`), so the
// outcome, which holds the whole scene file, is written into one allocation of its
// exact size rather than one grown by doubling.
class Encoder {
public:
    explicit Encoder(bool counting) : counting_(counting) {}
    void Bytes(const void* data, size_t size) {
        // Counted in both modes and before the early return, so the counting pass adds up exactly
        // what the writing pass appends.
        size_ += size;
        if (counting_) return;
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    size_t size() const { return size_; }
    void U64(uint64_t value) { Bytes(&value, sizeof value); }
    void I64(int64_t value) { Bytes(&value, sizeof value); }
    // A 64-bit length, then the bytes: the text "abc" takes 8 + 3 = 11.
    void Blob(std::span<const uint8_t> bytes) {
        U64(bytes.size());
        Bytes(bytes.data(), bytes.size());
    }
    void Text(const std::string& text) { Blob({reinterpret_cast<const uint8_t*>(text.data()), text.size()}); }
    void Report(const AuthoringReport& report) {
        U64(static_cast<uint64_t>(report.problem));
        U64(report.details.size());
        for (const std::string& detail : report.details) Text(detail);
    }
    void Reports(const std::vector<AuthoringReport>& reports) {
        U64(reports.size());
        for (const AuthoringReport& report : reports) Report(report);
    }
    std::vector<uint8_t> out;

private:
    bool counting_;
    size_t size_ = 0;
};

class Decoder {
public:
    explicit Decoder(std::span<const uint8_t> in) : in_(in) {}
    bool ok() const { return ok_; }
    uint64_t U64() {
        uint64_t value = 0;
        Take(&value, sizeof value);
        return value;
    }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    std::vector<uint8_t> Blob() {
        const uint64_t size = U64();
        // Compared with what is left rather than by adding size to at_, which could wrap for a
        // huge length. at_ never passes the end, so the subtraction cannot wrap: with 20 bytes in
        // all and at_ at 8, a length of 13 fails against the 12 left.
        if (size > in_.size() - at_) ok_ = false;
        if (!ok_) return {};
        std::vector<uint8_t> bytes(in_.begin() + static_cast<long>(at_), in_.begin() + static_cast<long>(at_ + size));
        at_ += size;
        return bytes;
    }
    std::string Text() {
        const std::vector<uint8_t> bytes = Blob();
        return std::string(bytes.begin(), bytes.end());
    }
    AuthoringReport Report() {
        AuthoringReport report;
        report.problem = static_cast<AuthoringProblem>(U64());
        const uint64_t count = U64();
        // Testing ok_ on each round bounds the loop by the input, not by the count read: each
        // detail uses up at least its 8-byte length, so an oversized count soon fails.
        for (uint64_t i = 0; ok_ && i < count; ++i) report.details.push_back(Text());
        return report;
    }
    std::vector<AuthoringReport> Reports() {
        std::vector<AuthoringReport> reports;
        const uint64_t count = U64();
        for (uint64_t i = 0; ok_ && i < count; ++i) reports.push_back(Report());
        return reports;
    }

private:
    void Take(void* out, size_t size) {
        if (!ok_ || size > in_.size() - at_) {
            ok_ = false;
            return;
        }
        std::memcpy(out, in_.data() + at_, size);
        at_ += size;
    }
    std::span<const uint8_t> in_;
    size_t at_ = 0;
    bool ok_ = true;
};

void Encode(Encoder& encoder, bool converted, const ConversionResult& result, const AuthoringReport& error) {
    encoder.U64(converted ? 1 : 0);
    if (!converted) {
        encoder.Report(error);
        return;
    }
    encoder.Blob(result.scene);
    encoder.U64(result.textures.size());
    for (const BakedTexture& texture : result.textures) {
        encoder.Text(texture.name);
        encoder.Blob(texture.wlm);
    }
    encoder.Reports(result.warnings);
    encoder.Reports(result.notes);
    encoder.I64(result.objectCount);
    encoder.I64(result.inputFaces);
    encoder.I64(result.baseFaces);
    encoder.I64(result.splitCount);
}

} // namespace

std::vector<uint8_t> EncodeConversionOutcome(bool converted, const ConversionResult& result, const AuthoringReport& error) {
    Encoder counter(true);
    Encode(counter, converted, result, error);
    Encoder encoder(false);
    encoder.out.reserve(counter.size());
    Encode(encoder, converted, result, error);
    // out is a member, not a local variable, so without the move the return would copy the whole
    // buffer.
    return std::move(encoder.out);
}

bool DecodeConversionOutcome(std::span<const uint8_t> bytes, ConversionResult& result, AuthoringReport& error) {
    Decoder decoder(bytes);
    // Input shorter than 8 bytes reads as 0 here and so takes the error path.
    const bool converted = decoder.U64() == 1;
    if (!converted) {
        error = decoder.Report();
        return false;
    }
    result.scene = decoder.Blob();
    const uint64_t textureCount = decoder.U64();
    for (uint64_t i = 0; decoder.ok() && i < textureCount; ++i) {
        BakedTexture texture;
        texture.name = decoder.Text();
        texture.wlm = decoder.Blob();
        // Appends, so result should come in with no textures.
        result.textures.push_back(std::move(texture));
    }
    result.warnings = decoder.Reports();
    result.notes = decoder.Reports();
    result.objectCount = static_cast<int32_t>(decoder.I64());
    result.inputFaces = decoder.I64();
    result.baseFaces = decoder.I64();
    result.splitCount = decoder.I64();
    // When the bytes end early, result keeps what was read up to there and error is left
    // untouched.
    return decoder.ok();
}

} // namespace vistrel
