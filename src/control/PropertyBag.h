#pragma once
// Persistence of the control's properties: a bag of name -> text values that a
// container loads and saves (the app keeps it in an INI file). Exchanging with a bag
// either loads every property (its default when the bag has none or an unreadable
// value) or saves every property.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vistrel {

class PropertyBag {
public:
    std::optional<std::string> Get(const std::string& name) const;
    void Set(const std::string& name, const std::string& value) { values_[name] = value; }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// One direction of an exchange over a bag. Booleans are stored as 0/1 (true/false are
// read too), longs in decimal, colours as 0x00BBGGRR in hex (decimal is read too).
class PropertyExchange {
public:
    PropertyExchange(PropertyBag& bag, bool loading) : bag_(bag), loading_(loading) {}
    bool loading() const { return loading_; }

    void Bool(const char* name, int32_t& value, int32_t defaultValue);
    void Long(const char* name, int32_t& value, int32_t defaultValue);
    void Color(const char* name, uint32_t& value, uint32_t defaultValue);
    void String(const char* name, std::string& value, const std::string& defaultValue);

private:
    PropertyBag& bag_;
    bool loading_;
};

// Parsers shared with the command line's --set name=value.
std::optional<int32_t> ParseBool(const std::string& text);
std::optional<int32_t> ParseLong(const std::string& text);
std::optional<uint32_t> ParseColor(const std::string& text);
std::string FormatColor(uint32_t color);

} // namespace vistrel
