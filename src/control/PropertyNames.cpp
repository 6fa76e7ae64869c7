/*
 * Turns a property name and a text value into a call of the matching setter on the control, driven
 * by one static table. ParseProperty does the lookup, the parsing and the range check without
 * touching a control. The check runs it alone, and the setting runs it before calling the table's
 * function, so both refuse the same input with the same error. The name list and the help texts
 * walk the same table, so a new row reaches them too.
 */
#include "control/PropertyNames.h"

#include "control/PropertyBag.h"
#include "control/VistrelCtrl.h"
#include "interaction/DragNavigation.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace vistrel {

namespace {

enum class Kind { Bool, Long, Color, String };

struct PropertyEntry {
    const char* name;
    Kind kind;
    // One signature serves every kind: the raw text, the number and the colour are all passed, and
    // a row's function reads just the one its kind fills.
    std::function<void(CVistrelCtrl&, const std::string&, int32_t, uint32_t)> set;
    // The values a whole-number property takes (the drawing and selection modes there
    // are, a glide of at most an hour); others take any.
    int32_t least = INT32_MIN;
    int32_t most = INT32_MAX;
};

// In dispatch order.
const std::vector<PropertyEntry>& Entries() {
    // Built on the first call and not changed afterwards, so the entry pointers that ParseProperty
    // returns stay valid.
    static const std::vector<PropertyEntry> entries = {
        {"filename", Kind::String, [](CVistrelCtrl& c, const std::string& s, int32_t, uint32_t) { c.setFilename(s); }},
        {"textureinterpolation", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setTextureinterpolation(v); }},
        {"dither", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setDither(v); }},
        {"antialiase", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setAntialiase(v); }},
        {"headlight", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setHeadlight(v); }},
        {"backfaceculling", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setBackfaceculling(v); }},
        {"shademode", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setShademode(v); }},
        {"polymode", Kind::Long, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setPolymode(v); }, 0, 3},
        {"lookatdurationms", Kind::Long, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setLookatdurationms(v); },
         0, 3600000},
        {"backgroundcolor", Kind::Color, [](CVistrelCtrl& c, auto&, int32_t, uint32_t v) { c.setBackgroundcolor(v); }},
        {"ambientlight", Kind::Color, [](CVistrelCtrl& c, auto&, int32_t, uint32_t v) { c.setAmbientlight(v); }},
        {"dialogmaterial", Kind::Bool, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setDialogmaterial(v); }},
        {"selectionmode", Kind::Long, [](CVistrelCtrl& c, auto&, int32_t v, uint32_t) { c.setSelectionmode(v); },
         0, kSelectionModeCount - 1},
    };
    return entries;
}

// Edit distance, for suggesting the name that was probably meant.
size_t Distance(const std::string& a, const std::string& b) {
    // A single row of the distance table, overwritten for each character of `a`. It starts as the
    // cost of building the first j characters of `b` from nothing, which is j.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the inner loop has overwritten by the
        // time it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The cheapest of dropping a character of `a`, inserting one of `b`, or pairing the
            // two, which is free when they are equal. "dithr" against "dither" ends at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A tie goes to the earlier entry, and there is no upper limit on the distance, so even a far-off
// name gets a suggestion.
std::string NearestName(const std::string& name) {
    std::string nearest;
    size_t best = SIZE_MAX;
    for (const PropertyEntry& entry : Entries()) {
        const size_t distance = Distance(name, entry.name);
        if (distance < best) {
            best = distance;
            nearest = entry.name;
        }
    }
    return nearest;
}

// The entry of `name` and its value parsed from `value`; null with `error` when either is
// not one the control takes.
struct ParsedProperty {
    const PropertyEntry* entry = nullptr;
    int32_t number = 0;
    uint32_t colour = 0;
};

ParsedProperty ParseProperty(const std::string& name, const std::string& value, std::string& error) {
    const auto& entries = Entries();
    // The match is exact and case-sensitive: "Dither" is refused, with "dither" suggested at
    // distance 1.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const PropertyEntry& e) { return name == e.name; });
    if (entry == entries.end()) {
        error = resources::FormatString(kStringUnknownProperty, {name, NearestName(name)});
        return {};
    }
    ParsedProperty parsed{&*entry};
    switch (entry->kind) {
    // Any text is accepted, even an empty one; the setter receives `value` itself, so number and
    // colour stay 0.
    case Kind::String: return parsed;
    case Kind::Bool:
    case Kind::Long: {
        const auto number = entry->kind == Kind::Bool ? ParseBool(value) : ParseLong(value);
        if (!number) {
            error = resources::FormatString(
                entry->kind == Kind::Bool ? kStringPropertyNeedsBool : kStringPropertyNeedsWholeNumber, {name, value});
            return {};
        }
        // Both ends are allowed: polymode takes 0 and 3 but refuses 4. A Bool row keeps the full
        // int32_t range, so this never refuses one.
        if (*number < entry->least || *number > entry->most) {
            error = resources::FormatString(kStringPropertyOutOfRange, {name, std::to_string(entry->least),
                                                                         std::to_string(entry->most), value});
            return {};
        }
        parsed.number = *number;
        return parsed;
    }
    case Kind::Color: {
        const auto colour = ParseColor(value);
        if (!colour) {
            error = resources::FormatString(kStringPropertyNeedsColour, {name, value});
            return {};
        }
        parsed.colour = *colour;
        return parsed;
    }
    }
    return {};
}

} // namespace

bool CheckPropertyText(const std::string& name, const std::string& value, std::string& error) {
    // A null entry is the one sign of refusal; `error` is left untouched on success.
    return ParseProperty(name, value, error).entry != nullptr;
}

bool SetPropertyFromText(CVistrelCtrl& control, const std::string& name, const std::string& value, std::string& error) {
    const ParsedProperty parsed = ParseProperty(name, value, error);
    if (parsed.entry == nullptr) return false;
    // Runs the change handler too, so a non-empty filename drops the current scene and opens a new
    // download.
    parsed.entry->set(control, value, parsed.number, parsed.colour);
    return true;
}

bool SetPropertyAssignment(CVistrelCtrl& control, const std::string& assignment, std::string& error) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        error = resources::FormatString(kStringSetNeedsAssignment, {assignment});
        return false;
    }
    // Splits at the first '=', so later ones belong to the value: "filename=a?x=1" sets "a?x=1".
    // Nothing is trimmed, and an empty name is refused as unknown.
    return SetPropertyFromText(control, assignment.substr(0, equals), assignment.substr(equals + 1), error);
}

std::vector<std::string> PropertyNames() {
    std::vector<std::string> names;
    for (const PropertyEntry& entry : Entries()) names.push_back(entry.name);
    return names;
}

std::vector<PropertyValues> DescribePropertyValues() {
    std::vector<PropertyValues> described;
    for (const PropertyEntry& entry : Entries()) {
        std::string values;
        switch (entry.kind) {
        case Kind::Bool: values = "0|1"; break;
        case Kind::Long: values = std::to_string(entry.least) + ".." + std::to_string(entry.most); break;
        case Kind::Color: values = "0x00BBGGRR"; break;
        case Kind::String: break;
        }
        described.push_back({entry.name, values});
    }
    return described;
}

} // namespace vistrel
