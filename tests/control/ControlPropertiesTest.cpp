// The control's thirteen properties: defaults, change handlers, colours, persistence
// (restoring runs no handler) and setting them by name.

#include "control/OleColor.h"
#include "control/PropertyNames.h"
#include "control/VistrelCtrl.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

namespace vistrel::testing {
namespace {

// Checks how property values reach a control and what each route sets off. Setters and assignments
// by name run the change handlers, which update the scene, repaint or mark the control modified,
// while DoPropExchange only moves values between the control and a bag. Each test gets a new
// control on a scripted host, whose counters show whether a handler ran. The host is declared
// first because the control is built on it and must be destroyed before it.
struct ControlProperties : ::testing::Test {
    ScriptedHost host;
    CVistrelCtrl control{host};
};

TEST_F(ControlProperties, NewControlDefaults) {
    EXPECT_EQ(control.filename(), "");
    EXPECT_FALSE(control.textureinterpolation());
    EXPECT_TRUE(control.dither());
    EXPECT_FALSE(control.antialiase());
    EXPECT_TRUE(control.headlight());
    EXPECT_TRUE(control.backfaceculling());
    EXPECT_TRUE(control.shademode());
    EXPECT_EQ(control.polymode(), 3);
    EXPECT_EQ(control.lookatdurationms(), 1000);
    EXPECT_EQ(control.backgroundcolor(), 0u);
    EXPECT_EQ(control.ambientlight(), 0x808080u);
    EXPECT_FALSE(control.dialogmaterial());
    EXPECT_EQ(control.selectionmode(), 0);
    // A new control's scene already holds one material, unlike the scene left by a failed
    // download, which has none.
    EXPECT_EQ(control.scene().materialCount(), 1);
    EXPECT_EQ(control.scene().background, Vec3());
    EXPECT_EQ(control.interaction().glideRemainingMs, 0);
}

// Display properties repaint; the two settings only mark the control modified.
TEST_F(ControlProperties, HandlersRepaintOnlyForDisplayProperties) {
    // Each value in the table differs from the property's default, so every row is a real change.
    struct Case { const char* name; const char* value; bool repaints; };
    for (const Case& c : {Case{"polymode", "1", true}, Case{"shademode", "0", true}, Case{"dither", "0", true},
                          Case{"antialiase", "1", true}, Case{"headlight", "0", true},
                          Case{"backfaceculling", "0", true}, Case{"textureinterpolation", "1", true},
                          Case{"backgroundcolor", "0x00FF0000", true}, Case{"ambientlight", "0", true},
                          Case{"lookatdurationms", "250", false}, Case{"selectionmode", "4", false}}) {
        // The counters keep adding up over the rows, so each row compares with its own starting
        // point. A handler may repaint more than once, but it has to mark the control modified
        // exactly once.
        const int invalidations = host.invalidations, modifications = host.modifications;
        std::string error;
        ASSERT_TRUE(SetPropertyFromText(control, c.name, c.value, error)) << error;
        EXPECT_EQ(host.invalidations > invalidations, c.repaints) << c.name;
        EXPECT_EQ(host.modifications, modifications + 1) << c.name;
    }
    EXPECT_EQ(control.polymode(), 1);
    EXPECT_EQ(control.lookatdurationms(), 250);
    EXPECT_EQ(control.selectionmode(), 4);
}

TEST_F(ControlProperties, ColoursAreOleColours) {
    // An OLE colour is laid out as 0x00BBGGRR, so red is the low byte, the reverse of the usual
    // web order.
    control.setBackgroundcolor(0x0000FF); // red
    EXPECT_EQ(control.scene().background, Vec3(1, 0, 0));
    // Blue is 0xFF, green 0x80 and red 0; each byte is divided by 255, which gives 1, 128 / 255 =
    // 0.50196 and 0.
    control.setBackgroundcolor(0x00FF8000);
    EXPECT_FLOAT_EQ(control.scene().background.x, 0.0f);
    EXPECT_NEAR(control.scene().background.y, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(control.scene().background.z, 1.0f);
    control.setAmbientlight(0x80000005); // a system colour: the window background, white
    EXPECT_EQ(control.scene().ambient, Vec3(1, 1, 1));
    // With 0x80 in the high byte, the low byte is an index and not an amount of red. Index 0xFF
    // names no system colour, so the result is black instead of full red.
    EXPECT_EQ(TranslateColor(0x800000FF), 0u); // an unknown system colour
}

TEST_F(ControlProperties, PersistedByNameAndRestoredWithoutHandlers) {
    control.setPolymode(1);
    control.setBackgroundcolor(0x00112233);
    control.setDither(false);
    PropertyBag bag;
    // The flag gives the direction: false writes the control's values into the bag, true reads
    // them back. The same DoPropExchange serves both.
    PropertyExchange save(bag, false);
    control.DoPropExchange(save);
    EXPECT_EQ(bag.Get("polymode"), "1");
    EXPECT_EQ(bag.Get("backgroundcolor"), "0x00112233");
    EXPECT_EQ(bag.Get("dither"), "0");
    EXPECT_EQ(bag.Get("filename"), "");
    // Thirteen properties less one. Those still at their defaults are stored too, as the empty
    // filename shows.
    EXPECT_EQ(bag.values().size(), 12u); // dialogmaterial is not stored

    ScriptedHost otherHost;
    CVistrelCtrl restored(otherHost);
    // A real name is put in so that a filename handler, if one ran during the restore, would start
    // a download and be caught by the count below.
    bag.Set("filename", "scene.3dp");
    bag.Set("selectionmode", "not a number"); // unreadable: the default
    PropertyExchange load(bag, true);
    restored.DoPropExchange(load);
    EXPECT_EQ(restored.polymode(), 1);
    EXPECT_EQ(restored.backgroundcolor(), 0x00112233u);
    EXPECT_FALSE(restored.dither());
    EXPECT_EQ(restored.selectionmode(), 0);
    // No handler ran: no download started, the scene's background kept, nothing repainted.
    EXPECT_EQ(restored.filename(), "scene.3dp");
    EXPECT_EQ(otherHost.downloadCount(), 0u);
    // The property now reads 0x00112233 while the scene is still black: the two differ until
    // something applies the colour.
    EXPECT_EQ(restored.scene().background, Vec3());
    EXPECT_EQ(otherHost.invalidations, 0);

    // Resetting discards the restored values and brings back the defaults of a new control.
    restored.OnResetState();
    EXPECT_EQ(restored.polymode(), 3);
    EXPECT_EQ(restored.filename(), "");
}

TEST_F(ControlProperties, SettingByNameChecksNamesAndValues) {
    struct Case { const char* assignment; const char* expected; };
    // The rows fail for different reasons: an unknown name close to a real one, a bad flag, a bad
    // number, a bad colour and a missing equals sign. Only a telling part of each message is
    // matched, so the wording around it can change.
    for (const Case& c : {Case{"polymod=1", "did you mean \"polymode\""}, Case{"dither=maybe", "0 or 1"},
                          Case{"polymode=two", "whole number"}, Case{"ambientlight=grey", "OLE colour"},
                          Case{"polymode", "name=value"}}) {
        std::string error;
        EXPECT_FALSE(SetPropertyAssignment(control, c.assignment, error)) << c.assignment;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.assignment << ": " << error;
    }
    std::string error;
    EXPECT_TRUE(SetPropertyAssignment(control, "backgroundcolor=0x00FF8000", error)) << error;
    EXPECT_EQ(control.backgroundcolor(), 0x00FF8000u);
    // Flags are accepted as words as well as digits.
    EXPECT_TRUE(SetPropertyAssignment(control, "headlight=false", error)) << error;
    EXPECT_FALSE(control.headlight());
}

} // namespace
} // namespace vistrel::testing
