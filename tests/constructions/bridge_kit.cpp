/*
 * Writes level scenes and kind tables as JSON text, and takes elements from drawing through a run
 * and back. An element is instantiated, turned and stretched first; commitElement then decides
 * whether it stays, and the kept ones are read back from the pool for each switch of mode. Both
 * switches set the levelStart flag before they touch an element and flush destroyed objects last,
 * so a caller sees the new state without running a frame.
 */
#include "constructions/bridge_kit.h"

#include <gtest/gtest.h>

#include "constructions/bridge.h"
#include "constructions/commit_element.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/toolkit/sprites.h"

namespace testing_support {

// The ground boxes are 8 wide and centred at x = -8 and x = 16, which leaves a gap from -4 to 12
// with both tops at y = 0. Pivot names count from 0 in the order given, so the second point
// becomes "Big pivot 1".
std::string levelScene(const std::vector<engine::Vec2>& bigPivots, float bigPivotBreakForce) {
    std::string s = R"({"objects": [
      {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"}, {"type": "Constructions"}]},
      {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "ToolkitCamera", "pixelsPerMeter": 100}]},
      {"name": "Ground left", "position": [-8, -2], "components": [{"type": "BoxCollider2D", "size": [8, 4]}]},
      {"name": "Ground right", "position": [16, -2], "components": [{"type": "BoxCollider2D", "size": [8, 4]}]})";
    int i = 0;
    for (engine::Vec2 p : bigPivots) {
        // Each pivot brings its own leading comma, because the fixed text above ends with a
        // finished object; an empty list therefore still gives valid JSON.
        s += R"(, {"template": "Prefabs/BigPivot", "name": "Big pivot )" + std::to_string(i++) +
             R"(", "position": [)" + std::to_string(p.x) + ", " + std::to_string(p.y) +
             R"(], "components": [{"type": "Construction", "breakForce": )" +
             std::to_string(bigPivotBreakForce) + "}]}";
    }
    s += "]}";
    return s;
}

// The four fixed rows take indices 0 to 3, so the first row in extra is reported as /kinds/4 in
// error messages.
std::string kindTableWith(const std::string& extra) {
    return R"({"kinds": [
      {"name": "Rail", "template": "Prefabs/Constructions/Rail", "button": "2_Rail button",
       "allowance": "rails", "keepsBoxInRun": true},
      {"name": "Prop", "template": "Prefabs/Constructions/Prop", "button": "1_Prop button",
       "allowance": "props", "centreOfMassAtMiddle": true},
      {"name": "Rope", "template": "Prefabs/Constructions/Rope", "button": "3_Rope button",
       "allowance": "ropes", "body": "rope"},
      {"name": "Remove", "button": "Remove button"})" +
           extra + "]}";
}

Construction* BridgeKit::stretch(const std::string& kind, engine::Vec2 from, engine::Vec2 to) {
    const std::optional<ElementKind> k = parseElementKind(kind);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // here and null is returned by hand below.
    EXPECT_TRUE(k && elementKindInfo(*k).placeable()) << kind << " is no element to draw";
    if (!k || !elementKindInfo(*k).placeable()) {
        return nullptr;
    }
    auto made = game_.engine().instantiate(elementKindInfo(*k).templatePath, {from.x, from.y, 0},
                                           engine::Quat{});
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().message);
    if (!made.ok()) {
        return nullptr;
    }
    Construction* c = made->get()->getComponent<Construction>();
    const float p = engine::pixelScale(game_.world());
    const engine::Vec2 d = to - from;
    // Going from (1, 1) to (1, 4) gives d = (0, 3) and 90 degrees. Equal points give 0, so a
    // zero-length element needs no case of its own.
    const float angle = std::atan2(d.y, d.x) * engine::kRadToDeg;
    c->Rotate(angle);
    // The length goes in twice, in world units and in pixels: 3 units at scale 100 are passed as 3
    // and 300.
    c->updateConstruction(d.length(), d.length() * p);
    c->beginPivotPos = from;
    c->endPivotPos = to;
    return c;
}

Construction* BridgeKit::draw(const std::string& kind, engine::Vec2 from, engine::Vec2 to) {
    Construction* c = stretch(kind, from, to);
    if (!c) {
        return nullptr;
    }
    return commitElement(*c, &pool(), from, to) == CommitOutcome::Keep ? c : nullptr;
}

std::vector<Construction*> BridgeKit::placed() {
    std::vector<Construction*> out;
    Pool& p = pool();
    // Keys run from 0 up to the count. A key whose object is gone is skipped, so the result can be
    // shorter than constructionsCount.
    for (int k = 0; k < p.constructionsCount; ++k) {
        if (engine::GameObject* o = p.constructions[size_t(k)].get()) {
            out.push_back(o->getComponent<Construction>());
        }
    }
    return out;
}

void BridgeKit::startRun() {
    vars().levelStart = true;
    auto all = placed();
    for (Construction* c : all) {
        c->removeCollider();
    }
    joinForRun(all);
    // The start button's frame ends before the next physics step.
    game_.world().flushDestroyed();
}

void BridgeKit::endRun() {
    vars().levelStart = false;
    auto all = placed();
    // Two passes, so that every element has been through removeCollider before the first one is
    // restored.
    for (Construction* c : all) {
        c->removeCollider();
    }
    for (Construction* c : all) {
        c->restore();
    }
    game_.world().flushDestroyed();
}

}  // namespace testing_support
