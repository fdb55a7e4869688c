// Engine contracts: deferred destroy, and component hooks and their order.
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

// ---- deferred destroy --------------------------------------------------------

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Object& victim = make("Victim");
    Object& kid = make("Kid", {}, &victim);
    kid.addComponent<Life>();
    Ref<Object> victimRef(&victim);
    Ref<Object> kidRef(&kid);
    ObjectHandle kidHandle = kid.handle();

    // A component that comes first destroys the victim; one that comes
    // later in the same frame still finds it and its child.
    bool seenLater = false;
    Object& killer = make("Killer");
    killer.addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 2) scene().destroy(victimRef.object());
    };
    make("Watcher").addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 2) seenLater = victimRef && kidRef && kidRef->childCount() == 0;
    };
    uint64_t before = scene().objectCount();

    frames();
    EXPECT_TRUE(victimRef);
    frames();
    EXPECT_TRUE(seenLater);
    EXPECT_FALSE(victimRef) << "empty after the frame";
    EXPECT_FALSE(kidRef) << "children go too";
    EXPECT_EQ(kidHandle.get(), nullptr);
    EXPECT_EQ(Life::destroyed, 1) << "the child's component went with it";
    EXPECT_EQ(scene().objectCount(), before - 2);
    for (Component* c : scene().componentsInOrder()) EXPECT_NE(c->object().name, "Kid");

    // No step of the destroyed component after its frame.
    int kidUpdates = countOf("Kid:update");
    frames(3);
    EXPECT_EQ(countOf("Kid:update"), kidUpdates);
}

// A level root destroyed by a restart must raise nothing after it: its
// components take no further step, even those that come after the
// destroyer in the frame's order.
TEST_F(EngineTest, ATreeMarkedForDestroyTakesNoFurtherStepInItsFrame) {
    Ref<Object> root(&make("Root"));
    make("Killer").addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 2) scene().destroy(root.object());
    };
    make("Later", {}, root.object()).addComponent<Life>();
    frames();
    ASSERT_EQ(countOf("Later:update"), 1);
    frames();
    EXPECT_EQ(countOf("Later:update"), 1) << "marked in this frame: no step";
    EXPECT_FALSE(root);
}

TEST_F(EngineTest, DestroyOutsideAFrameWaitsForTheNextFrame) {
    Object& o = make("Early");
    Ref<Object> r(&o);
    scene().destroy(&o);
    scene().destroy(&o);  // twice is once
    EXPECT_TRUE(r);
    EXPECT_TRUE(o.destroyRequested());
    frames();
    EXPECT_FALSE(r);
}

TEST_F(EngineTest, AReusedSlotDoesNotReviveOldHandles) {
    Object& old = make("Old");
    Ref<Object> oldRef(&old);
    ObjectHandle oldHandle = old.handle();
    scene().destroy(&old);
    frames();

    Object& fresh = make("Fresh");
    ASSERT_EQ(fresh.handle().index, oldHandle.index) << "the slot is taken again";
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(oldHandle.get(), nullptr);
    EXPECT_EQ(oldRef.object(), nullptr);
    EXPECT_EQ(Ref<Object>(&fresh).object(), &fresh);
    EXPECT_FALSE(oldRef == Ref<Object>(&fresh));
}

TEST_F(EngineTest, ARefToAPartReadsEmptyWhenThePartIsMissing) {
    Object& plain = make("Plain");
    Ref<Button> btn(&plain);
    Ref<Object> obj(&plain);
    EXPECT_FALSE(btn);
    EXPECT_EQ(btn.object(), &plain);
    EXPECT_TRUE(obj);
    plain.addButton();
    EXPECT_TRUE(btn);
    Ref<Life> life(&plain);
    EXPECT_FALSE(life);
    plain.addComponent<Life>();
    EXPECT_TRUE(life);
}

// ---- component hooks and their order ------------------------------------------

TEST_F(EngineTest, CreateAtCreationStartOnceThenStepsInCreationOrder) {
    Object& first = make("First");
    Object& second = make("Second");
    // Creation order, not the order of the objects.
    second.addComponent<Life>().label = "S";
    EXPECT_EQ(joined(gJournal), "Second:create") << "created at once on a shown object";
    first.addComponent<Life>().label = "F";
    gJournal.clear();

    frames();
    EXPECT_EQ(joined(gJournal), "S:start S:update F:start F:update");
    gJournal.clear();
    frames();
    EXPECT_EQ(joined(gJournal), "S:update F:update");
}

TEST_F(EngineTest, CreationOrderSurvivesSlotReuse) {
    Object& a = make("A");
    a.addComponent<Life>();
    make("B").addComponent<Life>();
    scene().destroy(&a);
    frames();
    make("C").addComponent<Life>();  // takes A's slot, still comes last
    gJournal.clear();
    frames();
    EXPECT_EQ(joined(entries("update")), "B:update C:update");
}

TEST_F(EngineTest, AHiddenObjectsComponentsAreCreatedWhenFirstShown) {
    Object& parent = make("Parent");
    parent.setActive(false);
    Object& o = make("Late", {}, &parent);
    o.addComponent<Life>();
    frames(2);
    EXPECT_TRUE(gJournal.empty()) << joined(gJournal);

    parent.setActive(true);
    EXPECT_EQ(joined(gJournal), "Late:create");
    frames();
    EXPECT_EQ(joined(gJournal), "Late:create Late:start Late:update");

    parent.setActive(false);
    parent.setActive(true);
    frames();
    EXPECT_EQ(countOf("Late:create"), 1);
    EXPECT_EQ(countOf("Late:start"), 1);
}

// As a panel registry does at start-up: its creation hook hides panels (its
// own among them), and what it hid is created only when first shown.
TEST_F(EngineTest, WhatACreationHookHidesWaitsForItsShowing) {
    TemplateDef def = parse(R"({"format": 1, "root": {"name": "Main", "children": [
        {"name": "Registry", "components": [{"class": "Hider", "target": "Menu"}]},
        {"name": "Menu", "children": [{"name": "MenuButton", "components": [{"class": "Life"}]}]},
        {"name": "Self", "components": [{"class": "Hider", "target": "Self"}],
         "children": [{"name": "SelfButton", "components": [{"class": "Life"}]}]}]}})");
    Object* main = e.instantiate(def, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(joined(gJournal), "");
    main->findChild("Self")->setActive(true);
    main->findChild("Menu")->setActive(true);
    EXPECT_EQ(joined(gJournal), "SelfButton:create MenuButton:create");
}

TEST_F(EngineTest, DisabledComponentsDoNotStepAndStartWhenEnabled) {
    Object& o = make("Switch");
    Life& life = o.addComponent<Life>();
    life.setEnabled(false);
    frames(2);
    EXPECT_EQ(joined(gJournal), "Switch:create");
    EXPECT_FALSE(life.isActiveAndEnabled());
    life.setEnabled(true);
    frames();
    EXPECT_EQ(joined(gJournal), "Switch:create Switch:start Switch:update");
}

TEST_F(EngineTest, AComponentCreatedDuringAFrameStartsTheNextFrame) {
    Object& spawner = make("Spawner");
    spawner.addComponent<Life>().each = [&](Life&) {
        if (e.time().frameCount == 1) make("Child").addComponent<Life>();
    };
    // One made by a pointer handler, at the start of the frame, waits too.
    Object& pad = graphic("Pad", {100, 100, 0}, {50, 50});
    pad.addComponent<Touch>().onDown = [&] { make("FromPress").addComponent<Life>(); };
    make("After").addComponent<Life>();

    down(100, 100);
    gJournal.clear();
    frames();
    EXPECT_EQ(joined(of("Child")), "Child:create");
    EXPECT_EQ(joined(of("FromPress")), "FromPress:create");
    gJournal.clear();
    frames();
    // Creation order: the one made by the press came before the one made in a step.
    EXPECT_EQ(joined(gJournal),
              "Spawner:update After:update FromPress:start FromPress:update Child:start Child:update");
}

}  // namespace
}  // namespace tk
