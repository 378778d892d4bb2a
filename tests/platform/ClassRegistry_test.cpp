/*
 * Tests a process-wide registry that maps class names to Objects which answer named selectors. A
 * class is registered either as a ready object or as a factory that runs on first lookup, and
 * lookup hands back that same shared object. perform calls a selector's handler with a vector of
 * Values. A Value can carry an object, JSON data or a typed block. Each test starts with nothing
 * registered.
 */
#include "platform/core/ClassRegistry.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace core;
using json = nlohmann::json;

namespace {

// A module whose class method hands out one shared instance.
class Helper : public Object {
  public:
    // preLoadAd only counts its calls, so the test can tell that the shared helper instance was
    // the one reached.
    Helper() {
        define("preLoadAd", [this](const std::vector<Value>&) {
            ++loads;
            return Value();
        });
    }
    int loads = 0;
};

// Starts with no class registered.
class ClassRegistryTest : public testsupport::FreshProcessTest {};

TEST_F(ClassRegistryTest, AbsentClassesAreNullAndPresentOnesAnswerTheirSelectors) {
    auto& registry = ClassRegistry::shared();
    // A name that was never registered gives nullptr rather than an empty object.
    EXPECT_EQ(registry.lookup("sdkMogoHelper"), nullptr);

    auto helper = std::make_shared<Helper>();
    auto cls = std::make_shared<Object>();
    cls->define("shareHelper", [helper](const std::vector<Value>&) { return Value(helper); });
    registry.registerClass("sdkMogoHelper", cls);

    auto found = registry.lookup("sdkMogoHelper");
    ASSERT_EQ(found, cls);
    EXPECT_TRUE(found->respondsToSelector("shareHelper"));
    // Selectors belong to each object: preLoadAd is defined on the helper, not on the class object
    // that hands the helper out.
    EXPECT_FALSE(found->respondsToSelector("preLoadAd"));
    auto instance = found->perform("shareHelper").object;
    ASSERT_EQ(instance, helper);
    instance->perform("preLoadAd");
    EXPECT_EQ(helper->loads, 1);
    // An unknown selector returns a nil Value instead of failing.
    EXPECT_TRUE(found->perform("noSuchSelector").isNil());

    registry.unregisterClass("sdkMogoHelper");
    EXPECT_EQ(registry.lookup("sdkMogoHelper"), nullptr);
}

TEST_F(ClassRegistryTest, FactoryRunsOnceAtFirstLookup) {
    auto& registry = ClassRegistry::shared();
    int made = 0;
    registry.registerClass("TolvekSDKVideoExtend", ClassRegistry::Factory([&made] {
                               ++made;
                               return std::make_shared<Object>();
                           }));
    EXPECT_TRUE(registry.contains("TolvekSDKVideoExtend"));
    // Registering a factory builds nothing yet, but contains already reports the name.
    EXPECT_EQ(made, 0);
    auto first = registry.lookup("TolvekSDKVideoExtend");
    EXPECT_EQ(registry.lookup("TolvekSDKVideoExtend"), first);
    // The second lookup returns the object cached by the first, so the factory ran exactly once.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(registry.names(), std::vector<std::string>{"TolvekSDKVideoExtend"});
}

TEST_F(ClassRegistryTest, ArgumentsCarryDataAndBlocks) {
    using Completion = std::function<void(int, bool)>;
    auto bridge = std::make_shared<Object>();
    bridge->define("bridgeToshowVideoAdBtn", [](const std::vector<Value>& args) {
        // Any other argument count returns a nil Value without touching args[0].
        if (args.size() != 1) return Value();
        // blockAs gives nullptr unless the stored block has exactly the requested type, so the
        // callback runs only for a matching Completion.
        if (auto* done = args[0].blockAs<Completion>()) (*done)(1, true);
        return Value(json(args[0].data["style"]));
    });
    ClassRegistry::shared().registerClass("TolvekSDKVideoExtendBridge", bridge);

    int state = -1;
    bool success = false;
    Value arg = Value::ofBlock(Completion([&](int s, bool ok) { state = s, success = ok; }));
    // JSON data travels beside the block in the same Value; the handler returns its "style" entry,
    // which is 2.
    arg.data = {{"style", 2}, {"wstep", 1.5}};
    auto result = ClassRegistry::shared()
                      .lookup("TolvekSDKVideoExtendBridge")
                      ->perform("bridgeToshowVideoAdBtn", {arg});
    EXPECT_EQ(result.data, 2);
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(success);
    EXPECT_EQ(arg.blockAs<std::function<void()>>(), nullptr); // a block of another type is not handed out
}

} // namespace
