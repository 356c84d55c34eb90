#pragma once
// The element work of the editor's drawing gesture, on the bridge's rules: the element made at
// the pivot a press snapped to, each drag step's free end held within its kind's reach with the
// tint and hint of what letting go would do, and the release that keeps it or drops it.

#include <string>

#include "constructions/commit_element.h"
#include "constructions/element_kind.h"
#include "editor/drag_tint.h"
#include "platform/core/math.h"

class Bridge;
class Construction;
class EditorFeedback;

class ElementDraft {
  public:
    // An element of kind made at from when limit (its allowance at the press) is at least 1;
    // otherwise nullptr and the gesture holds: none left shakes the kind's button and says so,
    // and problem says why when the fault is in the data.
    Construction* start(Bridge& bridge, ElementKind kind, engine::Vec3 from, int limit,
                        EditorFeedback& feedback, std::string& problem);
    // One drag step of c from start towards end (the pointer's grid point); end becomes where
    // the free end stops. press is where the gesture went down.
    void drag(Bridge& bridge, Construction& c, engine::Vec3 start, engine::Vec3 press,
              engine::Vec3& end, EditorFeedback& feedback);
    // Lets go of c, of kind, from start to end: kept or dropped, and the hint that says why.
    CommitOutcome release(Bridge& bridge, Construction& c, ElementKind kind, engine::Vec3 start,
                          engine::Vec3 end, EditorFeedback& feedback);
    // The gesture is over: the element drawn, if any, has its own colours again.
    void end() { tint_.release(); }

  private:
    DragTint tint_;  // the element being drawn shows whether it would be kept
};
