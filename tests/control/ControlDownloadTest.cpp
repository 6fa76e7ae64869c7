// The control's side of a download: what ReadScene commits, the initial view, the
// events and their counting, the texture chain's walk, and abandoned downloads.

#include "download/StreamFixture.h"

#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <cstring>

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The small scene with its one texture map taken out, so that the texture chain ends
// without a texture download (the texture tests are in tests/download).
File3dpScene UntexturedScene() {
    // An empty C string is enough to take the map out; the rest of its record stays as it was.
    File3dpScene scene = SmallFile3dpScene();
    scene.materials[0].maps[kMapTexture].fileName[0] = 0;
    return scene;
}

struct ControlDownload : StreamFixture {
    // Delivers the whole file at once but neither finishes the download nor pumps the message
    // queue. What a test sees straight after this call was therefore done during the delivery
    // itself, and posted messages are still waiting.
    void Stream(const File3dpScene& scene) {
        Open();
        Deliver(Build3dpFile(scene));
    }
};

TEST_F(ControlDownload, FileFlagsOverrideTheProperties) {
    File3dpScene scene = SmallFile3dpScene();
    scene.headlight = 0xFF; // stored as -1, counts as on
    scene.backfaceCulling = 0;
    scene.textureInterpolation = 1;
    scene.ambient = {0.1f, 0.2f, 0.3f};
    scene.background = {0.5f, 0.25f, 0.125f};
    Stream(scene);
    // The property reduces the stored value to on or off, while the scene keeps the -1 it read.
    EXPECT_TRUE(control.headlight());
    EXPECT_EQ(control.scene().headlight, -1);
    EXPECT_FALSE(control.backfaceculling());
    EXPECT_TRUE(control.textureinterpolation());
    EXPECT_EQ(control.scene().textureInterpolation, 1);
    EXPECT_EQ(control.scene().ambient, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(control.scene().background, Vec3(0.5f, 0.25f, 0.125f));
}

TEST_F(ControlDownload, InitialViewIsTheFirstCameraWithA45DegreeField) {
    Stream(SmallFile3dpScene()); // camera "front": eye (0,-5,1), fov 60
    const Scene& scene = control.scene();
    EXPECT_EQ(scene.currentCamera, 0);
    EXPECT_EQ(scene.view.eye, Vec3(0, -5, 1));
    // The view takes its eye and name from the camera but not its field of view. The camera's own
    // 60 degrees must survive, as the next line checks.
    EXPECT_EQ(scene.view.fov, 45.0f);
    EXPECT_EQ(scene.cameras[0].fov, 60.0f);
    EXPECT_EQ(scene.view.name, "front");
}

TEST_F(ControlDownload, WithoutCamerasTheViewLooksAlongPlusX) {
    File3dpScene scene = SmallFile3dpScene();
    scene.cameras.clear();
    scene.boundsMin = {0, 0, 0};
    scene.boundsMax = {2, 4, 4}; // centre (1, 2, 2), size 6
    Stream(scene);
    EXPECT_EQ(control.scene().currentCamera, -1);
    // The size is the diagonal of the box: sqrt(2*2 + 4*4 + 4*4) = 6. The eye stands that far from
    // the centre on the minus x side, at (-5, 2, 2), and the near and far planes lie half a size
    // before and behind the centre, at 6 - 3 and 6 + 3.
    EXPECT_EQ(control.scene().view.eye, Vec3(1 - 6, 2, 2));
    EXPECT_EQ(control.scene().view.target, Vec3(1, 2, 2));
    EXPECT_FLOAT_EQ(control.viewState().zNear, 3.0f);
    EXPECT_FLOAT_EQ(control.viewState().zFar, 9.0f);
}

TEST_F(ControlDownload, MalformedBaseSceneLeavesTheSceneEmpty) {
    File3dpLayout layout;
    Bytes bad = Build3dpFile(SmallFile3dpScene(), &layout);
    // Corner 0 starts one byte into the face record. The report must give the offset of that
    // field, not the start of the record, hence the same + 1 in the expectation below.
    PatchI32(bad, layout.at("object 0 face 0") + 1, 77); // corner 0 names vertex slot 77
    Open("models\\bad.3dp");
    Deliver(bad);
    FinishAndPump();
    // Objects and materials are both gone although only a face was bad: a base scene is taken
    // whole or not at all.
    EXPECT_EQ(control.scene().objectCount(), 0);
    EXPECT_EQ(control.scene().materialCount(), 0);
    // Finishing and pumping a refused file raises no event either, so a host learns of it through
    // the error alone.
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(host.errors.size(), 1u);
    const std::string& error = host.errors[0];
    EXPECT_NE(error.find("models\\bad.3dp"), std::string::npos) << error;
    EXPECT_NE(error.find("byte " + std::to_string(layout.at("object 0 face 0") + 1)), std::string::npos) << error;
    EXPECT_NE(error.find("face slot 0"), std::string::npos) << error;
}

TEST_F(ControlDownload, DownloadEndFiresOnceWhicheverEndComesLast) {
    // The chain ends first, then the model download stops (it waits for a split the file
    // announces).
    File3dpScene waiting = UntexturedScene();
    // One split more than the file holds keeps the model download waiting after its last byte, so
    // pumping can run the texture chain to its end first.
    waiting.totalSplits = static_cast<int32_t>(waiting.splits.size()) + 1;
    Stream(waiting);
    host.Pump();
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 0);
    FinishAndPump();
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);

    // The model download stops before the chain has run.
    ScriptedHost otherHost;
    // The opposite order needs a control and host of its own, as the fixture's have already
    // counted their end.
    CVistrelCtrl other(otherHost);
    other.setFilename("scene.3dp");
    otherHost.Deliver(0, Build3dpFile(UntexturedScene()));
    otherHost.Finish(0);
    EXPECT_EQ(otherHost.pendingMessages(), 2u); // 0x401 and the stop; the chain has not started
    otherHost.Pump();
    EXPECT_EQ(otherHost.CountEvents(ControlEvent::DownloadEnd), 1);
    // Both ends have been counted off, so nothing is left that could fire the event again.
    EXPECT_EQ(other.pendingDownloadEnds(), 0);
}

TEST_F(ControlDownload, TextureChainVisitsSlots0236OfEveryMaterial) {
    File3dpScene scene = UntexturedScene();
    File3dpMaterial hostile;
    hostile.name = "hostile";
    std::strcpy(hostile.maps[kMapTexture].fileName, "../../etc/secret.wlm");
    std::strcpy(hostile.maps[kMapOpacity].fileName, "opacity.tga");
    std::strcpy(hostile.maps[kMapSpecular].fileName, "specular.wlm"); // slot 4: never visited
    hostile.maps[kMapSpecular].textureIndex = 3;
    // Must run after the names are set: the specular map then counts as used and keeps its 3,
    // while the unnamed maps get an index that the walk has to clear.
    for (MaterialMap& map : hostile.maps) if (!map.used()) map.textureIndex = 5; // placeholders
    scene.materials.push_back(hostile);
    File3dpMaterial bare;
    bare.name = "bare";
    for (MaterialMap& map : bare.maps) map.textureIndex = 9;
    scene.materials.push_back(bare);
    Stream(scene);
    host.Pump();

    const Scene& result = control.scene();
    // Three materials with four visited slots each: 3 * 4 = 12.
    EXPECT_EQ(control.textureChain().textureSlotCursor(), 12);
    EXPECT_TRUE(control.textureChain().ended());
    for (int slot : kChainMapSlots) {
        // Named maps end at -1 as well, one refused for its path and the other a .tga. Only the
        // path is reported, so the single error below also shows that the .tga is passed over
        // silently.
        EXPECT_EQ(result.materials[1].maps[slot].textureIndex, -1) << "slot " << slot;
        EXPECT_EQ(result.materials[2].maps[slot].textureIndex, -1) << "slot " << slot;
    }
    EXPECT_EQ(result.materials[1].maps[kMapSpecular].textureIndex, 3); // untouched
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("leaves the scene's folder"), std::string::npos) << host.errors[0];
    EXPECT_EQ(result.textureCount(), 0);
}

TEST_F(ControlDownload, SettingTheFilenameAgainAbandonsTheFirstDownload) {
    const Bytes file = Build3dpFile(UntexturedScene());
    Open("first.3dp");
    Deliver(file);
    // Leaves a message in the queue that outlives its download, which is the case the generation
    // number has to catch.
    host.Finish(0); // its stop message is queued, not yet handled
    Open("second.3dp");
    EXPECT_TRUE(host.download(0).cancelled);
    EXPECT_EQ(control.scene().objectCount(), 0); // cleared for the new file
    host.Pump(); // the first download's messages are dropped
    EXPECT_EQ(control.modelDownload()->generation(), 2u);
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 0);
    // This one event belongs to the first file, whose base scene had arrived before it was
    // abandoned; the second has received no bytes yet.
    EXPECT_EQ(host.CountEvents(ControlEvent::StaticDownloadEnd), 1);

    // The second file adds its own StaticDownloadEnd, making two, but only this download reaches
    // its end, so DownloadEnd stands at one.
    host.Deliver(1, file);
    FinishAndPump();
    EXPECT_EQ(host.CountEvents(ControlEvent::StaticDownloadEnd), 2);
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
}

TEST_F(ControlDownload, EmptyFilenameLeavesTheSceneEmpty) {
    Stream(SmallFile3dpScene());
    // The streamed file's messages have not been pumped yet, so they too are still queued when its
    // download is dropped.
    control.setFilename("");
    EXPECT_EQ(control.scene().objectCount(), 0);
    EXPECT_EQ(control.modelDownload(), nullptr);
    EXPECT_FALSE(control.downloadsRunning());
    host.Finish(0); // a late stop of the abandoned download changes nothing
    host.Pump();
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 0);
    EXPECT_EQ(control.scene().objectCount(), 0);
}

} // namespace
} // namespace vistrel::testing

namespace vistrel::testing {
namespace {

TEST(StreamProblemTexts, EveryKindIsWordedInBothLanguages) {
    // The loop ends at UnsafeMapName, which must stay the last kind: one added after it would go
    // unchecked. The text ids follow the order of the kinds without gaps.
    const int kinds = static_cast<int>(StreamProblem::UnsafeMapName) + 1;
    for (int kind = 0; kind < kinds; ++kind) {
        for (const auto language : {resources::Language::English, resources::Language::BrazilianPortuguese}) {
            const std::string_view text = resources::LoadString(kStringStreamProblemFirst + kind, language);
            // The first marker takes the file name, so each report opens with it, as in "cena.3dp:
            // ..." below.
            EXPECT_EQ(text.substr(0, 3), "%1:") << "kind " << kind;
        }
    }
}

TEST(StreamProblemTexts, ReportsFollowTheChosenLanguage) {
    resources::SetLanguage(resources::Language::BrazilianPortuguese);
    ScriptedHost host;
    CVistrelCtrl control(host);
    control.setFilename("cena.3dp");
    host.Deliver(0, std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    // The language is shared by all tests, so it is put back before the assertion, which would
    // leave the function on failure. The report keeps the language it was worded in.
    resources::SetLanguage(resources::Language::English);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "cena.3dp: não é um arquivo 3DP (seus dois primeiros bytes não são a assinatura 2C 0A)");
}

} // namespace
} // namespace vistrel::testing
