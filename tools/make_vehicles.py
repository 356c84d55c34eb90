#!/usr/bin/env python3
"""Writes the vehicle templates (assets/Prefabs/Vehicles/VehicleN.json) from one table, so the
four vehicles differ only where they are meant to: mass, motor speed and torque, wheel size and
base, suspension, where the mass sits. The body art (car<N>_body in tools/make_art.py) is drawn
to the same torso and wheel numbers. Run from the repository root."""

import json
import os

# torso: size in world units and its mass; wheels: offset from the torso's middle (x, y),
# radius, mass, the tyre sprite and its scale; motor: speed in degrees a second (negative
# drives right) and torque; suspension: frequency (Hz) and damping ratio; ballast: how far the
# torso's mass centre sits below the middle of its box (a low engine and chassis), which keeps
# every vehicle on its wheels over a 1:2 crest (a 1:1 one still throws it); angular_drag: how
# fast the torso's turning dies away.
VEHICLES = {
    # The car: light and steady, the reference every level is tuned for. Its ballast is the
    # least that keeps it upright over a long 1:2 slope, with springs stiff enough for that.
    1: dict(torso=(1.6, 0.45), lift=0.15, mass=25, wheel_x=0.6, wheel_y=-0.35, radius=0.3,
            wheel_mass=2.5, tyre="wheel", tyre_scale=0.86, speed=-540, torque=60,
            frequency=4.5, damping=0.7, ballast=0.1, angular_drag=0.5,
            sound="Sounds/engine_loop", volume=0.6),
    # The jeep: lighter and faster on big soft wheels; it bounces over an uneven deck.
    2: dict(torso=(1.5, 0.5), lift=0.25, mass=17, wheel_x=0.58, wheel_y=-0.4, radius=0.36,
            wheel_mass=2, tyre="wheel", tyre_scale=1.03, speed=-700, torque=38,
            frequency=3, damping=0.3, ballast=0.22, angular_drag=0.5,
            sound="Sounds/engine_loop_jeep", volume=0.6),
    # The truck: about 2.5 times the car's weight, slow with a strong motor.
    3: dict(torso=(2.4, 0.6), lift=0.3, mass=64, wheel_x=0.85, wheel_y=-0.45, radius=0.42,
            wheel_mass=5, tyre="wheel_big", tyre_scale=0.913, speed=-330, torque=260,
            frequency=4.5, damping=0.8, ballast=0.2, angular_drag=0.5,
            sound="Sounds/engine_loop_heavy", volume=0.7),
    # The bus: long and heavy; its wheels stand on two spans at once.
    4: dict(torso=(3.2, 0.8), lift=0.35, mass=84, wheel_x=1.15, wheel_y=-0.5, radius=0.4,
            wheel_mass=5, tyre="wheel_big", tyre_scale=0.87, speed=-380, torque=300,
            frequency=4, damping=0.8, ballast=0.3, angular_drag=0.5,
            sound="Sounds/engine_loop_bus", volume=0.7),
}


def wheel(name, v):
    return {"name": name, "tag": "Wheel", "position": [v["wheel_x"] * (1 if "front" in name else -1),
                                                     round(v["lift"] + v["wheel_y"], 4)],
            "components": [{"type": "RigidBody2D", "mass": v["wheel_mass"]},
                           {"type": "CircleCollider2D", "radius": v["radius"], "friction": 0.9}],
            "children": [{"name": "Tyre", "position": [0, 0, -0.31], "components": [
                {"type": "Sprite", "sprite": v["tyre"], "scale": [v["tyre_scale"], v["tyre_scale"], 1],
                 "sortingOrder": 11}]}]}


def vehicle(n, v):
    # The torso's body origin is its centre of mass (the vehicle puts it there when it drives),
    # so a mass centre below the box's middle is the origin moved down and the box, the art and
    # the wheel anchors moved up by as much: every part stays where it was drawn.
    low = v["ballast"]
    joints = [{"type": "WheelJoint2D", "connectedBody": name,
               "anchor": [s * v["wheel_x"], round(v["wheel_y"] + low, 4)],
               "maxMotorTorque": v["torque"], "suspensionFrequency": v["frequency"],
               "suspensionDamping": v["damping"]}
              for name, s in (("Wheel back", -1), ("Wheel front", 1))]
    return {"name": "Vehicle%d" % n, "tag": "Vehicle",
            "components": [{"type": "Vehicle", "velocity": v["speed"], "torsoRB": "Torso"}],
            "children": [
                {"name": "Torso", "tag": "Vehicle", "position": [0, round(v["lift"] - low, 4)], "components": [
                    {"type": "RigidBody2D", "mass": v["mass"], "angularDrag": v["angular_drag"]},
                    {"type": "BoxCollider2D", "size": list(v["torso"]), "offset": [0, low], "friction": 0.4},
                    {"type": "AudioSource", "clip": v["sound"], "loop": True, "volume": v["volume"]}]
                    + joints,
                 "children": [{"name": "Body", "position": [0, low, -0.3], "components": [
                     {"type": "Sprite", "sprite": "car%d_body" % n, "sortingOrder": 10}]}]},
                wheel("Wheel back", v), wheel("Wheel front", v)]}


def main(out="assets"):
    os.makedirs(os.path.join(out, "Prefabs/Vehicles"), exist_ok=True)
    for n, v in VEHICLES.items():
        with open(os.path.join(out, "Prefabs/Vehicles/Vehicle%d.json" % n), "w") as f:
            json.dump(vehicle(n, v), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
