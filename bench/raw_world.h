/*
 * Copying takes two passes: bodies with their fixtures go first and fill a map from each original
 * to its copy, then joints are read one at a time and find their two ends in that map. Joints come
 * out as definitions, not live joints, so a caller can create them once or again and again in the
 * copied world. The source world is only read.
 */
#pragma once
// Copies of the game's Box2D world for the raw baselines: the same bodies (pose, velocity,
// type, mass), fixtures and joints, made straight through Box2D.

#include <box2d/box2d.h>

#include <map>
#include <vector>

// The bodies of `from` copied into `to`, in body-list order; `made` maps each original to its
// copy.
inline void copyBodies(b2World& from, b2World& to, std::map<const b2Body*, b2Body*>& made) {
    // Box2D puts each new body at the head of its list, so the copy's list runs in reverse; match
    // bodies through the map, not by position.
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.gravityScale = b->GetGravityScale();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.awake = b->IsAwake();
        def.allowSleep = b->IsSleepingAllowed();
        def.enabled = b->IsEnabled();
        b2Body* copy = to.CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            // CreateFixture clones the shape, so the two worlds share no geometry.
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        // This has to follow the fixtures: adding one with density recomputes the body's mass and
        // would overwrite a mass set by hand. SetMassData ignores bodies that are not dynamic.
        if (def.type == b2_dynamicBody) {
            b2MassData mass;
            b->GetMassData(&mass);
            copy->SetMassData(&mass);
        }
        made[b] = copy;
    }
}

// A joint of the kinds the game makes (hinge, wheel, distance) as a definition on the copied
// bodies; false for any other kind.
struct JointCopy {
    b2RevoluteJointDef revolute;
    b2WheelJointDef wheel;
    b2DistanceJointDef distance;
    b2JointType type = e_unknownJoint;
    // Points into this object, so it is valid only while the object lives and stays put; ask again
    // after copying or moving it.
    b2JointDef* def() {
        switch (type) {
            case e_revoluteJoint:
                return &revolute;
            case e_wheelJoint:
                return &wheel;
            case e_distanceJoint:
                return &distance;
            default:
                return nullptr;
        }
    }
};

inline bool copyJoint(b2Joint& j, const std::map<const b2Body*, b2Body*>& bodies, JointCopy& out) {
    // at() throws if a body was not copied first.
    b2Body* a = bodies.at(j.GetBodyA());
    b2Body* b = bodies.at(j.GetBodyB());
    out.type = j.GetType();
    if (j.GetType() == e_revoluteJoint) {
        auto& r = static_cast<b2RevoluteJoint&>(j);
        b2RevoluteJointDef& d = out.revolute;
        d.bodyA = a;
        d.bodyB = b;
        // Anchors are in each body's own frame, so the definition still fits after the bodies
        // move.
        d.localAnchorA = r.GetLocalAnchorA();
        d.localAnchorB = r.GetLocalAnchorB();
        d.referenceAngle = r.GetReferenceAngle();
        d.collideConnected = r.GetCollideConnected();
        return true;
    }
    if (j.GetType() == e_wheelJoint) {
        auto& w = static_cast<b2WheelJoint&>(j);
        b2WheelJointDef& d = out.wheel;
        d.bodyA = a;
        d.bodyB = b;
        d.localAnchorA = w.GetLocalAnchorA();
        d.localAnchorB = w.GetLocalAnchorB();
        d.localAxisA = w.GetLocalAxisA();
        d.enableMotor = w.IsMotorEnabled();
        d.motorSpeed = w.GetMotorSpeed();
        d.maxMotorTorque = w.GetMaxMotorTorque();
        d.stiffness = w.GetStiffness();
        d.damping = w.GetDamping();
        return true;
    }
    if (j.GetType() == e_distanceJoint) {
        auto& dj = static_cast<b2DistanceJoint&>(j);
        b2DistanceJointDef& d = out.distance;
        d.bodyA = a;
        d.bodyB = b;
        d.localAnchorA = dj.GetLocalAnchorA();
        d.localAnchorB = dj.GetLocalAnchorB();
        // The joint's rest length, not the present gap: with length 2 and anchors 2.1 apart, the
        // copy is still stretched by 0.1.
        d.length = dj.GetLength();
        d.minLength = dj.GetMinLength();
        d.maxLength = dj.GetMaxLength();
        d.stiffness = dj.GetStiffness();
        d.damping = dj.GetDamping();
        return true;
    }
    // def() now gives null, so check the result before creating a joint.
    out.type = e_unknownJoint;
    return false;
}
