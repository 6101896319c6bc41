// Materials with PNG textures from content: tiling, offset, blend modes, a texture per
// material instance, and clear errors for missing or broken image files.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>

#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The tests write small PNG and JSON files into the fixture's content folder, load them through
// Resources or SceneManager, and compare what arrives with what was written. Files have to be
// written before the load that names them, since a material finds its texture by resource path
// while it loads. Repeated loads are expected to return the same object, so several checks compare
// pointers to tell a shared material or texture from a copy. The failure cases read the captured
// log, where the text must lead to the bad file and to the place inside it.
class MaterialTest : public test::EngineTest {
protected:
    // A 4x2 image: the top row red, the bottom row blue.
    void WritePng(const std::string& relative) {
        std::vector<uint8_t> px;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool top = y == 0;  // PNG rows run from the top
                // Four bytes a pixel, in RGBA order. The last column alone has alpha 128, so a
                // load that drops alpha or mirrors the columns shows up at GetPixel(3, 1).
                px.insert(px.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), uint8_t(x == 3 ? 128 : 255)});
            }
        const std::string file = content().path() + "/resources/" + relative;
        // stbi_write_png opens the file but makes no folders, so the parent has to exist first.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // The last argument is the row stride: 4 pixels of 4 bytes make 16. A failed ASSERT here
        // leaves only this helper; the calling test runs on.
        ASSERT_NE(stbi_write_png(file.c_str(), 4, 2, 4, px.data(), 16), 0);
    }
};

TEST_F(MaterialTest, APngInContentIsTheMaterialsTextureWithTilingAndOffset) {
    WritePng("Textures/Belt.png");
    content().Write("resources/Materials/Belt.json", R"({"asset": "Material", "data": {
        "texture": {"resource": "Textures/Belt"}, "mainTextureScale": [4, 1], "mainTextureOffset": [0.25, 0],
        "blendMode": "Alpha", "color": "#2B2B2B"}})");
    auto* m = Resources::Load<Material>("Materials/Belt");
    ASSERT_NE(m, nullptr);
    auto* tex = dynamic_cast<Texture2D*>(m->mainTexture());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->name(), "Belt");
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->height(), 2);
    // Rows are kept bottom first, as uvs count them.
    EXPECT_EQ(tex->GetPixel(0, 0).b, 255);
    // Row 0 of the file ends up at y = 1, because y counts from the bottom: 2 - 1 - 0.
    EXPECT_EQ(tex->GetPixel(0, 1).r, 255);
    EXPECT_EQ(tex->GetPixel(3, 1).a, 128);
    EXPECT_EQ(m->mainTextureScale(), Vector2(4, 1));
    EXPECT_EQ(m->mainTextureOffset(), Vector2(0.25f, 0));
    EXPECT_EQ(m->blendMode, BlendMode::Alpha);
    EXPECT_TRUE(m->transparent());
    EXPECT_EQ(Resources::Load<Texture2D>("Textures/Belt"), tex);  // loaded once
}

TEST_F(MaterialTest, EachInstanceHasItsOwnTextureAndOffset) {
    WritePng("Textures/A.png");
    WritePng("Textures/B.png");
    content().Write("resources/Materials/Shared.json",
                    R"({"asset": "Material", "data": {"texture": {"resource": "Textures/A"}}})");
    content().Write("scenes/Belts.json", R"({"objects": [
        {"name": "One", "components": [{"type": "MeshFilter", "primitive": "Cube"},
            {"type": "MeshRenderer", "materials": [{"resource": "Materials/Shared"}]}]},
        {"name": "Two", "components": [{"type": "MeshFilter", "primitive": "Cube"},
            {"type": "MeshRenderer", "materials": [{"resource": "Materials/Shared"}]}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Belts"));
    auto* one = GameObject::Find("One")->GetComponent<Renderer>();
    auto* two = GameObject::Find("Two")->GetComponent<Renderer>();
    auto* shared = Resources::Load<Material>("Materials/Shared");
    // Asking for material() gives this renderer an instance of its own, so the two writes must not
    // reach the shared asset.
    one->material()->SetMainTexture(Resources::Load<Texture2D>("Textures/B"));
    one->material()->SetMainTextureOffset({0.5f, 0});  // a scrolling belt, written every frame
    EXPECT_EQ(one->DrawMaterial(0)->mainTexture(), Resources::Load<Texture2D>("Textures/B"));
    EXPECT_EQ(one->DrawMaterial(0)->mainTextureOffset(), Vector2(0.5f, 0));
    // Two has not asked for material(), so it still draws with the shared asset itself, the same
    // pointer.
    EXPECT_EQ(two->DrawMaterial(0), shared);
    EXPECT_EQ(shared->mainTexture(), Resources::Load<Texture2D>("Textures/A"));
    EXPECT_EQ(shared->mainTextureOffset(), Vector2::zero);
    // A copy of the object copies its instance, texture and offset included.
    GameObject* copy = Instantiate(one->gameObject());
    const Material* copied = copy->GetComponent<Renderer>()->DrawMaterial(0);
    // A different object with equal values: later writes to the original's offset must not scroll
    // the copy.
    EXPECT_NE(copied, one->DrawMaterial(0));
    EXPECT_EQ(copied->mainTexture(), one->DrawMaterial(0)->mainTexture());
    EXPECT_EQ(copied->mainTextureOffset(), Vector2(0.5f, 0));
}

TEST_F(MaterialTest, MissingOrBrokenTexturesAreContentErrorsNamingFileAndPath) {
    content().Write("resources/Materials/Lost.json",
                    R"({"asset": "Material", "data": {"texture": {"resource": "Textures/Grass"}}})");
    {
        LogCapture cap;
        EXPECT_EQ(Resources::Load<Material>("Materials/Lost"), nullptr);
        // An ASSERT, because the next check indexes the first line and would read past the end of
        // an empty log.
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_NE(cap.Lines()[0].text.find("resources/Materials/Lost.json: /data/texture: no resource 'Textures/Grass'"),
                  std::string::npos)
            << cap.Lines()[0].text;
    }
    // The file exists under the right name, so the lookup succeeds and the failure comes from
    // decoding.
    content().Write("resources/Textures/Broken.png", "not an image at all");
    content().Write("resources/Materials/Broken.json",
                    R"({"asset": "Material", "data": {"texture": {"resource": "Textures/Broken"}}})");
    {
        LogCapture cap;
        EXPECT_EQ(Resources::Load<Material>("Materials/Broken"), nullptr);
        // The cause comes first, then the material that needed it: one line for the image, one for
        // the JSON that refers to it.
        ASSERT_EQ(cap.Lines().size(), 2u);
        EXPECT_NE(cap.Lines()[0].text.find("Textures/Broken.png: not a readable image"), std::string::npos)
            << cap.Lines()[0].text;
        EXPECT_NE(cap.Lines()[1].text.find("Materials/Broken.json: /data/texture"), std::string::npos)
            << cap.Lines()[1].text;
    }
    // In a scene, the renderer's slot names the material that failed.
    content().Write("scenes/Bad.json", R"({"objects": [{"components": [{"type": "MeshFilter", "primitive": "Cube"},
        {"type": "MeshRenderer", "materials": [{"resource": "Materials/Lost"}]}]}]})");
    LogCapture cap;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Bad"));
    // Only the last line is pinned down. Path indices count from 0, so components/1/materials/0 is
    // the first slot of the second component, the MeshRenderer.
    ASSERT_FALSE(cap.Lines().empty());
    EXPECT_NE(cap.Lines().back().text.find("scenes/Bad.json: /objects/0/components/1/materials/0"), std::string::npos)
        << cap.Lines().back().text;
    content().Write("resources/Materials/Odd.json", R"({"asset": "Material", "data": {"blendMode": "Glow"}})");
    LogCapture odd;
    // An unknown blend mode fails the whole material instead of falling back to a default.
    EXPECT_EQ(Resources::Load<Material>("Materials/Odd"), nullptr);
    ASSERT_EQ(odd.Lines().size(), 1u);
    EXPECT_NE(odd.Lines()[0].text.find("/data/blendMode: unknown value 'Glow'"), std::string::npos);
}

TEST_F(MaterialTest, MeshSubMeshesLoadFromContent) {
    content().Write("resources/Meshes/Sign.json", R"({"asset": "Mesh", "data": {
        "vertices": [[0,0,0], [0,1,0], [1,1,0], [1,0,0]], "triangles": [0,1,2, 0,2,3],
        "subMeshes": [{"indexStart": 0, "indexCount": 3}, {"indexStart": 3, "indexCount": 3}]}})");
    auto* mesh = Resources::Load<Mesh>("Meshes/Sign");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    // indexStart counts indices, not triangles: the second sub-mesh starts at 3 and covers 0, 2,
    // 3, the other half of the quad.
    EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 3);
    EXPECT_EQ(mesh->GetSubMesh(1).indexCount, 3);
}

}  // namespace
}  // namespace vorn
