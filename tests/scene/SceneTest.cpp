/*
 * Checks the values a new Scene starts with, what ClearScene drops and keeps, the order in which
 * LinkObjectList threads the objects, and how lookups treat an index out of range. The last test
 * leaves scenes aside and destroys one MeshObject whose split records form a very long chain. The
 * scene's vector owns the objects, while objectList and next are plain pointers laid over it.
 */
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace vistrel {
namespace {

TEST(Scene, ConstructionDefaults) {
    Scene scene;
    ASSERT_EQ(scene.materialCount(), 1);
    EXPECT_EQ(scene.materials[0].name, "Default");
    EXPECT_FLOAT_EQ(scene.materials[0].diffuse[0], 0.8f);
    EXPECT_FLOAT_EQ(scene.materials[0].specular[2], 1.0f);
    EXPECT_FALSE(scene.materials[0].maps[kMapTexture].used());
    EXPECT_EQ(scene.ambient, Vec3(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(scene.background, Vec3());
    EXPECT_EQ(scene.currentCamera, -1);
    EXPECT_EQ(scene.castShadows, 1);
    EXPECT_EQ(scene.headlight, 1);
    EXPECT_EQ(scene.textureInterpolation, 0);
    EXPECT_EQ(scene.view.eye, Vec3(10, 10, 10));
    EXPECT_EQ(scene.view.cameraToWorld[15], 1.0f);
    EXPECT_EQ(scene.objectList, nullptr);
}

TEST(Scene, ClearSceneEmptiesEverythingButTheView) {
    Scene scene;
    scene.cameras.push_back(FreshCamera());
    scene.lights.emplace_back();
    scene.textures.emplace_back();
    scene.objects.push_back(std::make_unique<MeshObject>());
    scene.objects.push_back(std::make_unique<MeshObject>());
    // Without this call objectList would still be null, as in a new scene, and the null check
    // after clearing would prove nothing.
    LinkObjectList(scene);
    scene.view.eye = {1, 2, 3};
    scene.ambient = {0.5f, 0.5f, 0.5f};

    ClearScene(scene);
    EXPECT_EQ(scene.materialCount(), 0); // not even "Default"
    EXPECT_EQ(scene.cameraCount(), 0);
    EXPECT_EQ(scene.lightCount(), 0);
    EXPECT_EQ(scene.textureCount(), 0);
    EXPECT_EQ(scene.objectCount(), 0);
    EXPECT_EQ(scene.objectList, nullptr);
    EXPECT_EQ(scene.view.eye, Vec3(1, 2, 3));
    EXPECT_EQ(scene.ambient, Vec3(0.5f, 0.5f, 0.5f));
}

TEST(Scene, ObjectListRunsInReverseFileOrder) {
    Scene scene;
    for (const char* name : {"first", "second", "third"}) {
        scene.objects.push_back(std::make_unique<MeshObject>());
        scene.objects.back()->name = name;
    }
    LinkObjectList(scene);
    std::vector<std::string> order;
    // The walk starts at the object pushed last, while objectAt counts in push order: objectAt(0)
    // is "first", which the list reaches last.
    for (MeshObject* object = scene.objectList; object != nullptr; object = object->next)
        order.push_back(object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(scene.objectAt(0)->name, "first");
    EXPECT_EQ(scene.objectAt(3), nullptr);
    EXPECT_EQ(scene.objectAt(-1), nullptr);
}

TEST(Scene, TextureIndexOutsideTheTableIsNoTexture) {
    Scene scene;
    scene.textures.emplace_back();
    MaterialMap map;
    // With one texture only index 0 is valid: -1 lies below the table and 1 is already one past
    // its end.
    for (int32_t index : {-1, 1, 12345}) {
        map.textureIndex = index;
        EXPECT_EQ(scene.textureOf(map), nullptr) << index;
    }
    map.textureIndex = 0;
    EXPECT_EQ(scene.textureOf(map), &scene.textures[0]);
}

// Split records are owned flat by their group, so destroying an object with a long chain
// of them recurses no deeper than a short one.
TEST(MeshObject, ALongSplitChainIsFreedWithoutDeepRecursion) {
    auto owned = std::make_unique<MeshObject>();
    MeshObject& object = *owned;
    object.groups.resize(1);
    SplitGroup& group = object.groups[0];
    VertexSplit* previous = nullptr;
    for (int i = 0; i < 200000; ++i) {
        // The chain keeps raw addresses in prev, next and firstSplit, so a record must stay in
        // place while later ones are appended.
        VertexSplit* record = &group.records.Append(VertexSplit{});
        record->prev = previous;
        if (previous) previous->next = record; else group.firstSplit = record;
        previous = record;
    }
    object.vertices.Append();
    // After this line object and group dangle, since both refer into the freed mesh.
    owned.reset(); // a destructor recursing along the chain overflows the stack here
}

} // namespace
} // namespace vistrel
