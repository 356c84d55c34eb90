/*
 * Decides what becomes of an element when its drawing ends, then carries it out: commitOutcome
 * only judges, and commitElement acts on that verdict. Both rely on the element's length being up
 * to date, since the distance from begin to end is not measured here.
 */
#include "constructions/commit_element.h"

#include "constructions/construction.h"
#include "constructions/pool.h"
#include "platform/core/world.h"

CommitOutcome commitOutcome(const Construction& c, const Pool* pool, engine::Vec2 begin,
                            engine::Vec2 end) {
    if (c.length > 0) {
        return pool && pool->joinsPlacedPair(begin, end) ? CommitOutcome::Duplicate
                                                         : CommitOutcome::Keep;
    }
    // A press on a pivot that never left it; a length that is no number keeps Nothing.
    return c.length == 0 ? CommitOutcome::ZeroLength : CommitOutcome::Nothing;
}

CommitOutcome commitElement(Construction& c, Pool* pool, engine::Vec2 begin, engine::Vec2 end,
                            bool quiet) {
    const CommitOutcome outcome = commitOutcome(c, pool, begin, end);
    if (outcome == CommitOutcome::Nothing) {
        return outcome;
    }
    if (outcome != CommitOutcome::ZeroLength) {
        // Set before build, which works out the local pivots from these two points.
        c.beginPivotPos = begin;
        c.endPivotPos = end;
    }
    if (outcome != CommitOutcome::Keep) {
        c.world().destroy(c.gameObject());
        return outcome;
    }
    c.build(quiet);
    if (pool) {
        pool->addConstruction(c.gameObject());
    }
    return outcome;
}
