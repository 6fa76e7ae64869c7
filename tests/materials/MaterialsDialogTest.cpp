// The Materials dialog on a control over the scripted host, its window a recording one:
// the list and what it shows, edits going into the scene (and redrawing the view when it
// shows them), map files chosen and fetched, and the dialog's life: the property, the
// close box, a new scene, a raytrace and the control's end.

#include "control/VistrelCtrl.h"
#include "image/WlmEncoder.h"
#include "materials/MaterialsDialog.h"
#include "support/Scene3dpBuilder.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>

namespace vistrel::testing {
namespace {

using Item = MaterialsItem;

// What a dialog's window was told to show, kept after the window has gone.
struct WindowRecord {
    std::vector<MaterialListItem> items;
    int selection = -2;
    std::map<Item, std::string> texts;
    std::map<Item, bool> enabled;
    std::map<Item, std::optional<Rgb8>> swatches;
    std::vector<std::string> chooserStarts;
    std::optional<std::pair<int, int>> movedTo;
    std::optional<ScreenRect> rect = ScreenRect{40, 30, 440, 330};
    bool shown = false;
    bool destroyed = false;

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const MaterialListItem& item : items) result.push_back(item.name);
        return result;
    }
};

// The user at the choosers: what they answer next (nullopt = cancel); none left = cancel.
struct ChooserAnswers {
    std::deque<std::optional<Rgb8>> colours;
    std::deque<std::optional<std::string>> files;
};

class RecordingWindow final : public MaterialsDialogView {
public:
    RecordingWindow(std::shared_ptr<WindowRecord> record, ChooserAnswers& answers)
        : record_(std::move(record)), answers_(answers) {}
    ~RecordingWindow() override { record_->destroyed = true; }

    void SetListItems(const std::vector<MaterialListItem>& items) override { record_->items = items; }
    void SetListSelection(int row) override { record_->selection = row; }
    void SetItemText(Item item, const std::string& text) override { record_->texts[item] = text; }
    void EnableItem(Item item, bool enabled) override { record_->enabled[item] = enabled; }
    void PaintSwatch(Item swatch, std::optional<Rgb8> colour) override { record_->swatches[swatch] = colour; }
    std::optional<Rgb8> AskColour(Rgb8) override { return Next(answers_.colours); }
    std::optional<std::string> AskMapFile(const std::string& initialPath) override {
        record_->chooserStarts.push_back(initialPath);
        return Next(answers_.files);
    }
    void ShowWaitCursor(bool) override {}
    std::optional<ScreenRect> WindowRect() const override { return record_->rect; }
    void MoveTo(int left, int top) override { record_->movedTo = std::pair{left, top}; }
    void Show() override { record_->shown = true; }

private:
    template <typename T> static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
        if (queue.empty()) return std::nullopt;
        std::optional<T> answer = queue.front();
        queue.pop_front();
        return answer;
    }

    std::shared_ptr<WindowRecord> record_;
    ChooserAnswers& answers_;
};

class RecordingWindows final : public MaterialsViewFactory {
public:
    std::unique_ptr<MaterialsDialogView> CreateMaterialsView(CMaterialsDialog&) override {
        records.push_back(std::make_shared<WindowRecord>());
        return std::make_unique<RecordingWindow>(records.back(), answers);
    }
    std::vector<std::shared_ptr<WindowRecord>> records;
    ChooserAnswers answers;
};

File3dpMaterial NamedMaterial(const std::string& name) {
    File3dpMaterial material;
    material.name = name;
    material.parameters.diffuse[0] = 0.5f;
    material.parameters.specular[3] = 0.75f;
    material.parameters.shininess = 0.6f;
    return material;
}

void SetMap(File3dpMaterial& material, int slot, const char* name, int16_t amount = 0) {
    std::strncpy(material.maps[slot].fileName, name, 255);
    material.maps[slot].amount = amount;
}

File3dpMaterial MaterialWithMap(const std::string& name, int slot, const char* file, int16_t amount = 0) {
    File3dpMaterial material = NamedMaterial(name);
    SetMap(material, slot, file, amount);
    return material;
}

// A 16 x 16 WLM file.
std::vector<uint8_t> WlmFile() {
    Texture rgb;
    rgb.width = rgb.height = 16;
    rgb.bytesPerPixel = 3;
    rgb.pixels.assign(16 * 16 * 3, 90);
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(EncodeWlm(rgb, WlmEncodeOptions{}, file, error)) << error;
    return file;
}

struct MaterialsDialog : ::testing::Test {
    ScriptedHost host;
    RecordingWindows windows;
    CVistrelCtrl control{host};

    void SetUp() override {
        LastMaterialsDialogRect() = ScreenRect{};
        control.setMaterialsViewFactory(&windows);
    }

    // Streams a scene with these materials from scenes/model.3dp (below the host's /base)
    // and lets the model download and the texture chain run as far as they can.
    void Load(std::vector<File3dpMaterial> materials, const std::string& file = "scenes/model.3dp") {
        File3dpScene scene = SmallFile3dpScene();
        scene.materials = std::move(materials);
        control.setFilename(file);
        const size_t model = host.downloadCount() - 1;
        host.Deliver(model, Build3dpFile(scene));
        host.Finish(model);
        host.Pump();
    }
    CMaterialsDialog& Open() {
        control.setDialogmaterial(true);
        return *control.materialsDialog();
    }
    WindowRecord& window() { return *windows.records.back(); }
    Material& material(int index) { return control.scene().materials.at(static_cast<size_t>(index)); }
};

TEST_F(MaterialsDialog, TheListIsSortedByNameAndOpensOnItsFirstItem) {
    Load({NamedMaterial("Brick"), NamedMaterial("Alpha"), NamedMaterial("beta")});
    CMaterialsDialog& dialog = Open();
    EXPECT_EQ(window().names(), (std::vector<std::string>{"Alpha", "beta", "Brick"}));
    EXPECT_EQ(window().items[0].materialIndex, 1); // each item carries its material's index
    EXPECT_EQ(window().items[2].materialIndex, 0);
    EXPECT_EQ(window().selection, 0);
    EXPECT_EQ(dialog.currentMaterial(), 1);
    EXPECT_TRUE(window().shown);
    EXPECT_EQ(window().texts[Item::Shininess], "0.60");
    EXPECT_EQ(window().texts[Item::Opacity], "1.00");
    EXPECT_EQ(window().swatches[Item::DiffuseSwatch], (Rgb8{127, 0, 0}));

    dialog.OnSelectionChange(2);
    EXPECT_EQ(dialog.currentMaterial(), 0);
}

TEST_F(MaterialsDialog, NumbersAreTakenWhenAFieldIsLeft) {
    Load({NamedMaterial("only")});
    CMaterialsDialog& dialog = Open();
    const Material& edited = material(0);
    int invalidations = host.invalidations;

    dialog.OnFieldLeft(Item::Opacity, "0.3");
    EXPECT_FLOAT_EQ(edited.transparency, 0.7f);
    EXPECT_EQ(window().texts[Item::Opacity], "0.30");
    EXPECT_EQ(host.invalidations, invalidations); // the view does not show opacity

    dialog.OnFieldLeft(Item::Shininess, "2");
    EXPECT_EQ(edited.shininess, 2.0f);
    EXPECT_EQ(window().texts[Item::Shininess], "2.00");
    EXPECT_EQ(host.invalidations, ++invalidations);
    dialog.OnFieldLeft(Item::Shininess, " 2.0"); // the same value: no redraw
    EXPECT_EQ(host.invalidations, invalidations);

    dialog.OnFieldLeft(Item::Reflection, "0.25");
    dialog.OnFieldLeft(Item::Reflection, "no digits");
    EXPECT_EQ(edited.reflection, 0.25f);
    EXPECT_EQ(window().texts[Item::Reflection], "0.25"); // the old value again

    dialog.OnFieldLeft(Item::Opacity, "1.5"); // no range: stored as typed
    EXPECT_FLOAT_EQ(edited.transparency, -0.5f);

    // Amounts: whole numbers, kept in 16 bits, no redraw.
    invalidations = host.invalidations;
    dialog.OnFieldLeft(Item::BumpMapAmount, "050");
    EXPECT_EQ(edited.maps[kMapBump].amount, 50);
    EXPECT_EQ(window().texts[Item::BumpMapAmount], "50");
    dialog.OnFieldLeft(Item::BumpMapAmount, "70000");
    EXPECT_EQ(edited.maps[kMapBump].amount, static_cast<int16_t>(70000 & 0xFFFF));
    dialog.OnFieldLeft(Item::BumpMapAmount, "x");
    EXPECT_EQ(window().texts[Item::BumpMapAmount], std::to_string(static_cast<int16_t>(70000 & 0xFFFF)));
    EXPECT_EQ(host.invalidations, invalidations);
}

// A map's amount can be edited when the map names a file; the opacity and the
// self-illumination only when no map replaces them.
TEST_F(MaterialsDialog, FieldsAreEnabledByTheMapsAMaterialNames) {
    File3dpMaterial maps = NamedMaterial("maps");
    SetMap(maps, kMapOpacity, "holes.tga", 40);
    SetMap(maps, kMapSelfIllumination, "glow.tga", 60);
    Load({maps, MaterialWithMap("plain", kMapBump, "bumps.tga", 20)});
    CMaterialsDialog& dialog = Open();
    struct Expected {
        Item item;
        bool forMaps;
        bool forPlain;
    };
    const Expected expected[] = {{Item::OpacityMapAmount, true, false}, {Item::Opacity, false, true},
                                 {Item::BumpMapAmount, false, true},    {Item::SelfIllumMapAmount, true, false},
                                 {Item::SelfIllumination, false, true}, {Item::Shininess, true, true},
                                 {Item::DiffuseMapBrowse, true, true}};
    for (const int row : {0, 1}) {
        dialog.OnSelectionChange(row);
        for (const Expected& e : expected)
            EXPECT_EQ(window().enabled[e.item], row == 0 ? e.forMaps : e.forPlain)
                << "row " << row << " item " << static_cast<int>(e.item);
    }
    dialog.OnSelectionChange(0);
    EXPECT_EQ(window().texts[Item::OpacityMapFile], "holes.tga");
    EXPECT_EQ(window().texts[Item::OpacityMapAmount], "40");
    EXPECT_EQ(window().texts[Item::DiffuseMapFile], "");
}

TEST_F(MaterialsDialog, AConfirmedColourGoesIntoTheMaterialAndTheView) {
    Load({NamedMaterial("only")});
    CMaterialsDialog& dialog = Open();
    windows.answers.colours = {Rgb8{255, 0, 0}, std::nullopt};
    const int invalidations = host.invalidations;
    dialog.OnSwatchClicked(Item::SpecularSwatch);
    const Material& edited = material(0);
    EXPECT_EQ(edited.specular[0], 1.0f);
    EXPECT_EQ(edited.specular[1], 0.0f);
    EXPECT_EQ(edited.specular[2], 0.0f);
    EXPECT_EQ(edited.specular[3], 0.75f); // the fourth component is left alone
    EXPECT_EQ(window().swatches[Item::SpecularSwatch], (Rgb8{255, 0, 0}));
    EXPECT_EQ(host.invalidations, invalidations + 1);

    dialog.OnSwatchClicked(Item::AmbientSwatch); // cancelled: nothing changes
    EXPECT_EQ(edited.ambient[0], 0.0f);
    EXPECT_EQ(host.invalidations, invalidations + 1);
}

TEST_F(MaterialsDialog, CancellingAMapsChooserRemovesTheMap) {
    Load({MaterialWithMap("bumpy", kMapBump, "bumps.tga", 30)});
    CMaterialsDialog& dialog = Open();
    EXPECT_TRUE(window().enabled[Item::BumpMapAmount]);
    const int invalidations = host.invalidations;
    dialog.BrowseMap(Item::BumpMapBrowse); // no answer: the user cancels
    EXPECT_EQ(window().chooserStarts, (std::vector<std::string>{"/base/scenes/bumps.tga"}));
    EXPECT_FALSE(material(0).maps[kMapBump].used());
    EXPECT_EQ(material(0).maps[kMapBump].textureIndex, -1);
    EXPECT_EQ(window().texts[Item::BumpMapFile], "");
    EXPECT_FALSE(window().enabled[Item::BumpMapAmount]);
    EXPECT_EQ(host.invalidations, invalidations + 1);
}

// A chosen file keeps its path below the scene's folder; one anywhere else is refused
// with a message, and the map stays as it was.
TEST_F(MaterialsDialog, AChosenFileBecomesItsNameBelowTheScenesFolder) {
    Load({MaterialWithMap("painted", kMapOpacity, "old.tga", 10)});
    CMaterialsDialog& dialog = Open();
    const size_t downloads = host.downloadCount();

    windows.answers.files = {"/base/scenes/maps/holes.tga"};
    dialog.BrowseMap(Item::OpacityMapBrowse);
    EXPECT_STREQ(material(0).maps[kMapOpacity].fileName, "maps/holes.tga");
    EXPECT_EQ(window().texts[Item::OpacityMapFile], "maps/holes.tga");
    EXPECT_EQ(host.downloadCount(), downloads); // no texture is made from a TGA file
    EXPECT_FALSE(window().enabled[Item::OpacityMapAmount]);
    EXPECT_TRUE(window().enabled[Item::Opacity]);

    for (const char* outside : {"/elsewhere/holes.tga", "/base/holes.tga", "/base/scenes/../x.tga"}) {
        windows.answers.files = {outside};
        host.messages.clear();
        dialog.BrowseMap(Item::OpacityMapBrowse);
        EXPECT_STREQ(material(0).maps[kMapOpacity].fileName, "maps/holes.tga") << outside;
        ASSERT_EQ(host.messages.size(), 1u) << outside;
        EXPECT_NE(host.messages[0].first.find("/base/scenes/"), std::string::npos) << host.messages[0].first;
        EXPECT_EQ(host.messages[0].second, MessageIcon::Warning);
        EXPECT_EQ(host.errors.back(), host.messages[0].first);
    }
    EXPECT_EQ(host.downloadCount(), downloads);
}

TEST_F(MaterialsDialog, NoLocalFileCanBecomeAMapOfASceneFromAServer) {
    Load({NamedMaterial("remote")}, "http://example.org/scenes/model.3dp");
    CMaterialsDialog& dialog = Open();
    windows.answers.files = {"/base/scenes/brick.wlm"};
    dialog.BrowseMap(Item::DiffuseMapBrowse);
    EXPECT_FALSE(material(0).maps[kMapTexture].used());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].first.find("not opened from this computer"), std::string::npos);
}

// A chosen WLM file is fetched from beside the scene as the scene's own maps are; that
// download is not the chain's: its end leaves the chain's running download alone.
TEST_F(MaterialsDialog, AChosenWlmFileIsFetchedApartFromTheTextureChain) {
    Load({MaterialWithMap("chained", kMapTexture, "wood.wlm"), NamedMaterial("bare")});
    ASSERT_TRUE(control.textureChain().downloading());
    const size_t chainDownload = host.downloadCount() - 1;

    CMaterialsDialog& dialog = Open();
    dialog.OnSelectionChange(0); // "bare"
    ASSERT_EQ(dialog.currentMaterial(), 1);
    windows.answers.files = {"/base/scenes/stone.wlm"};
    dialog.BrowseMap(Item::SelfIllumMapBrowse);
    ASSERT_EQ(host.downloadCount(), chainDownload + 2);
    const size_t mapDownload = host.downloadCount() - 1;
    EXPECT_EQ(host.download(mapDownload).path, "scenes/stone.wlm");
    EXPECT_EQ(control.mapDownloadCount(), 1u);
    // A map with a texture on its way: its amount can be set, and the parameter it replaces not.
    EXPECT_TRUE(window().enabled[Item::SelfIllumMapAmount]);
    EXPECT_FALSE(window().enabled[Item::SelfIllumination]);
    EXPECT_EQ(material(1).maps[kMapSelfIllumination].uScale, 1.0f); // a new map covers the surface once

    control.raytrace(); // a dialog's download counts as running
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(control.materialsDialog(), nullptr);

    host.Deliver(mapDownload, WlmFile());
    host.Finish(mapDownload);
    host.Pump();
    EXPECT_EQ(control.mapDownloadCount(), 0u); // held until it stopped
    const int32_t texture = material(1).maps[kMapSelfIllumination].textureIndex;
    ASSERT_GE(texture, 0);
    EXPECT_EQ(control.scene().textures[static_cast<size_t>(texture)].name, "scenes/stone.wlm");
    EXPECT_TRUE(control.textureChain().downloading());
    EXPECT_FALSE(host.download(chainDownload).cancelled);

    // The same file for another slot shares the texture: nothing more to fetch.
    windows.answers.files = {"/base/scenes/stone.wlm"};
    dialog.BrowseMap(Item::BumpMapBrowse);
    EXPECT_EQ(host.downloadCount(), mapDownload + 1);
    EXPECT_EQ(material(1).maps[kMapBump].textureIndex, texture);
    EXPECT_TRUE(window().enabled[Item::BumpMapAmount]);
}

// A map renamed while its first file is still on its way gets the texture of its new
// file only.
TEST_F(MaterialsDialog, ADownloadForARenamedMapLeavesTheMapAlone) {
    Load({MaterialWithMap("chained", kMapTexture, "wood.wlm")});
    const size_t chainDownload = host.downloadCount() - 1;
    CMaterialsDialog& dialog = Open();
    windows.answers.files = {"/base/scenes/plain.tga"};
    dialog.BrowseMap(Item::DiffuseMapBrowse);
    host.Deliver(chainDownload, WlmFile());
    host.Finish(chainDownload);
    host.Pump();
    EXPECT_EQ(control.scene().textureCount(), 1);
    EXPECT_EQ(material(0).maps[kMapTexture].textureIndex, -1);
}

TEST_F(MaterialsDialog, ThePropertyOpensAndClosesIt) {
    int modifications = host.modifications;
    control.setDialogmaterial(true);
    ASSERT_NE(control.materialsDialog(), nullptr);
    EXPECT_EQ(host.modifications, ++modifications);
    control.setDialogmaterial(true); // open already: only marks the control modified
    EXPECT_EQ(windows.records.size(), 1u);
    EXPECT_EQ(host.modifications, ++modifications);

    control.setDialogmaterial(false);
    EXPECT_EQ(control.materialsDialog(), nullptr);
    EXPECT_TRUE(window().destroyed);
    EXPECT_FALSE(control.dialogmaterial());
    control.setDialogmaterial(false);
    EXPECT_EQ(windows.records.size(), 1u);

    // The close box: the property becomes FALSE through its plain setter, nothing reopens.
    control.setDialogmaterial(true);
    modifications = host.modifications;
    control.materialsDialog()->OnCloseRequested();
    EXPECT_EQ(control.materialsDialog(), nullptr);
    EXPECT_FALSE(control.dialogmaterial());
    EXPECT_EQ(host.modifications, modifications + 1);
    EXPECT_EQ(windows.records.size(), 2u);
}

TEST_F(MaterialsDialog, ItReopensWhereItWasClosed) {
    Open();
    EXPECT_FALSE(window().movedTo); // the first one goes where the window layer puts it
    window().rect = ScreenRect{300, 200, 700, 520};
    control.setDialogmaterial(false);
    Open();
    EXPECT_EQ(window().movedTo, (std::pair{300, 200}));

    // The control's end closes it too, and keeps its place.
    window().rect = ScreenRect{10, 20, 410, 340};
    {
        ScriptedHost otherHost;
        CVistrelCtrl other(otherHost);
        other.setMaterialsViewFactory(&windows);
        other.setDialogmaterial(true);
        windows.records.back()->rect = ScreenRect{55, 66, 400, 400};
    }
    EXPECT_TRUE(windows.records.back()->destroyed);
    EXPECT_EQ(LastMaterialsDialogRect().left, 55);
    EXPECT_EQ(LastMaterialsDialogRect().top, 66);
}

TEST_F(MaterialsDialog, ANewSceneEmptiesTheListAndFillsItAgain) {
    Load({NamedMaterial("first")});
    CMaterialsDialog& dialog = Open();
    control.setFilename("scenes/next.3dp");
    EXPECT_TRUE(window().items.empty());
    EXPECT_EQ(dialog.currentMaterial(), -1);
    EXPECT_FALSE(window().enabled[Item::Shininess]);
    EXPECT_EQ(window().texts[Item::Shininess], "");
    dialog.OnFieldLeft(Item::Shininess, "0.9"); // no material: nothing to edit

    File3dpScene scene = SmallFile3dpScene();
    scene.materials = {NamedMaterial("zinc"), NamedMaterial("iron")};
    host.Deliver(host.downloadCount() - 1, Build3dpFile(scene));
    EXPECT_EQ(window().names(), (std::vector<std::string>{"iron", "zinc"}));
    EXPECT_EQ(dialog.currentMaterial(), 1);
    EXPECT_TRUE(window().enabled[Item::Shininess]);
}

TEST_F(MaterialsDialog, ARaytraceClosesIt) {
    Load({NamedMaterial("only")});
    Open();
    ASSERT_FALSE(control.downloadsRunning());
    control.raytrace();
    EXPECT_EQ(control.materialsDialog(), nullptr);
    EXPECT_FALSE(control.dialogmaterial());
}

// A pick shows its material by index: names may repeat or start one another.
TEST_F(MaterialsDialog, APickedMaterialIsShownEvenWhenNamesRepeat) {
    Load({NamedMaterial("Stone"), NamedMaterial("stone"), NamedMaterial("Stone"), NamedMaterial("Stonewall")});
    control.ShowMaterialInDialog(2);
    CMaterialsDialog* dialog = control.materialsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(control.dialogmaterial()); // a pick opens it without the property
    EXPECT_EQ(dialog->currentMaterial(), 2);
    EXPECT_EQ(window().items[static_cast<size_t>(window().selection)].materialIndex, 2);
    control.ShowMaterialInDialog(3);
    EXPECT_EQ(dialog->currentMaterial(), 3);
    EXPECT_EQ(windows.records.size(), 1u);
}

TEST_F(MaterialsDialog, WithoutAWindowLayerItStillEditsTheScene) {
    control.setMaterialsViewFactory(nullptr);
    Load({NamedMaterial("only")});
    CMaterialsDialog& dialog = Open();
    EXPECT_EQ(dialog.currentMaterial(), 0);
    dialog.OnFieldLeft(Item::Refraction, "1.33");
    EXPECT_FLOAT_EQ(material(0).refraction, 1.33f);
    control.setDialogmaterial(false);
    EXPECT_EQ(LastMaterialsDialogRect().left, -1); // a hidden window has no place to keep
}

} // namespace
} // namespace vistrel::testing
