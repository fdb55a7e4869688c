// Engine contracts: copies of templates and of live objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "unit/engine_fixture.h"

namespace tk {
namespace {

using namespace enginetest;

// ---- copies of templates and live objects -----------------------------------------

const char* kCrate = R"({"format": 1, "root": {
    "name": "Crate", "position": [10, 20],
    "children": [
      {"name": "Lid", "position": [0, 30], "size": [40, 10], "image": {}, "button": true},
      {"name": "Secret", "shown": false, "components": [{"class": "Life", "label": "secret"}]},
      {"name": "Handle", "position": [5, 0],
       "components": [{"class": "Linker", "target": "Lid", "button": "Lid", "self": "Crate",
                       "items": ["Lid", "Handle", "Secret"], "amount": 3},
                      {"class": "Life"}]}
    ]}})";

// Two copies of one template carry the same object names, so a reference resolved by name across
// the whole scene would tie one copy to the other. The loop checks each copy against its own root.
TEST_F(EngineTest, InstantiateCopiesTheTreeWithReferencesToTheCopies) {
    TemplateDef def = parse(kCrate);
    Object& holder = make("Holder", {100, 100, 0});
    // The place given is in world coordinates: it replaces the template's own position (10, 20),
    // and the holder's (100, 100) is not added to it.
    Object* one = e.instantiate(def, &holder, {400, 300, 0}, {0, 0, 90});
    Object* two = e.instantiate(def, &holder, {600, 300, 0}, {});
    ASSERT_TRUE(one && two);
    EXPECT_EQ(holder.childCount(), 2);
    expectNear(one->position(), {400, 300, 0});
    // The lid sits at (0, 30) in the crate. A quarter turn takes that to (-30, 0), so it lands at
    // 400 - 30 = 370; the unturned second copy has it at 300 + 30 = 330 in y.
    expectNear(one->findChild("Lid")->position(), {370, 300, 0});
    expectNear(two->findChild("Lid")->position(), {600, 330, 0});

    for (Object* root : {one, two}) {
        Linker* l = root->findChild("Handle")->getComponent<Linker>();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->target.object(), root->findChild("Lid"));
        EXPECT_EQ(l->button.get(), root->findChild("Lid")->button());
        // "Crate" names the root itself, so a component deep in the tree can refer to the top of
        // its own copy.
        EXPECT_EQ(l->self.object(), root);
        ASSERT_EQ(l->items.size(), 3u);
        EXPECT_EQ(l->items[1].object(), root->findChild("Handle"));
        // A hidden node can be referred to like a shown one, even though its creation hook has not
        // run.
        EXPECT_EQ(l->items[2].object(), root->findChild("Secret"));
        EXPECT_EQ(l->amount, 3);
        EXPECT_FALSE(root->findChild("Secret")->activeSelf());
    }
    // Creation hooks ran once the whole copy was wired; the hidden node waits.
    EXPECT_EQ(joined(gJournal), "Handle:create Handle:create");
}

TEST_F(EngineTest, InstantiateWithoutAPlaceKeepsTheTemplatesLocalTransform) {
    TemplateDef def = parse(kCrate);
    Object& holder = make("Holder", {100, 100, 0});
    Object* root = e.instantiate(def, &holder);
    ASSERT_NE(root, nullptr);
    // Without a place the template's (10, 20) stays local to the holder, which gives 100 + 10 and
    // 100 + 20 in world coordinates.
    expectNear(root->localPosition(), {10, 20, 0});
    expectNear(root->position(), {110, 120, 0});
}

// The changes made to the original before copying differ from what kCrate says, so a copy rebuilt
// from the template would fail the checks on amount, colour and the disabled component.
TEST_F(EngineTest, ACopyOfALiveObjectPointsInsideItselfAndKeepsOutsideReferences) {
    TemplateDef def = parse(kCrate);
    Object& elsewhere = make("Elsewhere");
    Object* original = e.instantiate(def, nullptr, {200, 200, 0}, {});
    ASSERT_NE(original, nullptr);
    Linker* ol = original->findChild("Handle")->getComponent<Linker>();
    ol->outside = Ref<Object>(&elsewhere);
    ol->amount = 7;  // changed since it was built
    original->findChild("Handle")->getComponent<Life>()->setEnabled(false);
    original->findChild("Lid")->image()->color = {1, 2, 3, 4};
    // Hooks still due for the original run in these frames, and the journal is cleared after them,
    // so what it holds at the end comes from the copying.
    frames();
    gJournal.clear();

    Object& target = make("Target", {50, 0, 0});
    Object* copy = e.copyObject(*original, &target, {500, 100, 0}, {0, 0, 180});
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->parent(), &target);
    expectNear(copy->position(), {500, 100, 0});
    // Half a turn takes the lid's (0, 30) to (0, -30), hence 100 - 30 = 70. The parent's x of 50
    // does not shift the copy, as its place is in world coordinates.
    expectNear(copy->findChild("Lid")->position(), {500, 70, 0});
    EXPECT_EQ(copy->findChild("Lid")->image()->color.g, 2);
    ASSERT_NE(copy->findChild("Lid")->button(), nullptr);

    Linker* cl = copy->findChild("Handle")->getComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_NE(cl, ol);
    EXPECT_EQ(cl->target.object(), copy->findChild("Lid"));
    // References to components are redirected too, not just those to objects: this must be the
    // button on the copied lid.
    EXPECT_EQ(cl->button.get(), copy->findChild("Lid")->button());
    EXPECT_EQ(cl->self.object(), copy);
    ASSERT_EQ(cl->items.size(), 3u);
    EXPECT_EQ(cl->items[0].object(), copy->findChild("Lid"));
    EXPECT_EQ(cl->outside.object(), &elsewhere) << "outside the copied tree: kept";
    EXPECT_EQ(cl->amount, 7);
    EXPECT_FALSE(copy->findChild("Handle")->getComponent<Life>()->enabled());
    EXPECT_FALSE(copy->findChild("Secret")->activeSelf());
    // The original is untouched.
    EXPECT_EQ(ol->target.object(), original->findChild("Lid"));
    // One entry is expected: the handle's component gets its creation hook although it was copied
    // disabled, while the one on the hidden Secret still waits.
    EXPECT_EQ(joined(gJournal), "Handle:create");
}

// The new parent is also the source, so the copy must not turn up among the children being copied,
// or the copying would feed on itself. Tree ends with two children, Branch and the copy, and the
// copy has Branch alone.
TEST_F(EngineTest, AnObjectCanBeCopiedUnderItself) {
    Object& tree = make("Tree");
    make("Branch", {}, &tree);
    Object* copy = e.copyObject(tree, &tree, {10, 0, 0}, {});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(tree.childCount(), 2);
    EXPECT_EQ(copy->childCount(), 1);
}

}  // namespace
}  // namespace tk
