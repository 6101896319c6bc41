// Resource documents: prefabs ({"gameObject": ...}) and asset records ({"asset": type,
// "data": ...}) through Resources::Load, and a prefab instantiated.
#include "engine/core/Core.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    fuzz::Quiet();
    fuzz::WriteFile("resources/Fuzz.json", fuzz::Text(data, size));
    RuntimeOptions options;
    options.contentPath = fuzz::ContentDir();
    Runtime rt(options);
    Object* o = Resources::LoadObject("Fuzz", /*quiet=*/true);
    if (auto* prefab = dynamic_cast<GameObject*>(o)) Instantiate(prefab);
    return 0;
}
