/*
 * Carries one drawn element from press to release: start makes it and hands it to the tint, drag
 * reshapes and judges it, release commits it. The caller keeps the Construction and its end points
 * between calls; only the tint is held here.
 */
#include "editor/element_draft.h"

#include "constructions/bridge.h"
#include "constructions/construction.h"
#include "editor/editor_feedback.h"
#include "platform/core/world.h"

Construction* ElementDraft::start(Bridge& bridge, ElementKind kind, engine::Vec3 from, int limit,
                                  EditorFeedback& feedback, std::string& problem) {
    // problem is left untouched here, so a null result without a problem means the allowance is
    // used up. Kinds that cannot be placed are turned away without a hint.
    if (limit < 1) {
        if (elementKindInfo(kind).placeable()) {
            feedback.shake(kind);
            feedback.show(EditorFeedback::Hint::NoneLeft);
        }
        return nullptr;
    }
    Construction* c = bridge.make(kind, from, problem);
    if (c) {
        tint_.follow(c->gameObject());
    }
    return c;
}

void ElementDraft::drag(Bridge& bridge, Construction& c, engine::Vec3 start, engine::Vec3 press,
                        engine::Vec3& end, EditorFeedback& feedback) {
    bool atLongest = false;
    // end is limited before shaping and judging, so the colour shown belongs to the same end the
    // caller gets back for release.
    end = bridge.withinReach(start, press, end, c.maxLength, atLongest);
    bridge.shape(c, start, end);
    const CommitOutcome outcome = bridge.outcome(c, start.xy(), end.xy());
    tint_.show(outcome == CommitOutcome::Keep, atLongest);
    if (outcome == CommitOutcome::Duplicate) {
        // Lasts only while drag steps keep asking for it; the release hints below run for their
        // full time.
        feedback.show(EditorFeedback::Hint::Duplicate, 0);
    } else if (atLongest) {
        feedback.show(EditorFeedback::Hint::Longest, 0);
    }
}

CommitOutcome ElementDraft::release(Bridge& bridge, Construction& c, ElementKind kind,
                                    engine::Vec3 start, engine::Vec3 end,
                                    EditorFeedback& feedback) {
    // Back to its own colours before build bakes them into the batch.
    tint_.release();
    const CommitOutcome outcome = bridge.commit(c, kind, start.xy(), end.xy());
    if (outcome == CommitOutcome::Duplicate) {
        feedback.show(EditorFeedback::Hint::Duplicate);
    } else if (outcome == CommitOutcome::ZeroLength) {
        feedback.show(EditorFeedback::Hint::TooShort);
    }
    return outcome;
}
