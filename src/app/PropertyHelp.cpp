/*
 * Builds the property table by joining DescribePropertyValues with the defaults of a control made
 * just for this. The control saves its untouched properties into a PropertyBag, so the help shows
 * the values it really starts with and no second list has to be kept in step.
 */
#include "app/PropertyHelp.h"

#include "control/PropertyBag.h"
#include "control/PropertyNames.h"
#include "control/VistrelCtrl.h"
#include "qt/QtHost.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QCoreApplication>

#include <map>
#include <optional>

namespace vistrel::app {

namespace {

// The defaults as the control saves them when nothing was set (dialogmaterial is not
// persisted: it starts closed).
std::map<std::string, std::string> DefaultValues() {
    // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
    // static.
    static char name[] = "vistrel";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    std::optional<QCoreApplication> application; // the host's network access needs one
    // Qt allows one application object at a time, so a running one is used as it is. Declared
    // before the host and the control, this one is destroyed after them.
    if (QCoreApplication::instance() == nullptr) application.emplace(argc, argv);
    QtHost host;
    CVistrelCtrl control(host);
    PropertyBag bag;
    PropertyExchange save(bag, false);
    control.DoPropExchange(save);
    std::map<std::string, std::string> defaults(bag.values().begin(), bag.values().end());
    // emplace leaves an entry that is already there, so a value saved by the control would win.
    defaults.emplace("dialogmaterial", "0");
    return defaults;
}

// Text at or over the width comes back unchanged, with no space added after it.
std::string Padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

} // namespace

std::string PropertyHelpText() {
    const std::map<std::string, std::string> defaults = DefaultValues();
    std::string text(resources::LoadString(kStringPropertyHelpHeading));
    for (const PropertyValues& property : DescribePropertyValues()) {
        if (property.name == "filename") continue; // the command's own argument
        // A property without a saved default still gets its row, with an empty default.
        const auto found = defaults.find(property.name);
        text += "\n  " + Padded(property.name, 22) + Padded(property.values, 12) +
                resources::FormatString(kStringPropertyHelpDefault, {found == defaults.end() ? "" : found->second});
        if (property.name == "polymode") text += "  " + std::string(resources::LoadString(kStringPropertyHelpPolymode));
        if (property.name == "selectionmode")
            text += "  " + std::string(resources::LoadString(kStringPropertyHelpSelectionMode));
    }
    return text;
}

} // namespace vistrel::app
