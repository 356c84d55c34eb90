#pragma once
// Letting go of a drawn element: the editor's release and the tests' drawings
// keep or drop an element by the same rule.

#include "platform/core/math.h"

class Construction;
class Pool;

// What letting go of an element drawn from begin to end does with it: Keep builds it;
// Duplicate (a placed element already joins the two points) and ZeroLength (a press that never
// left its pivot) destroy it; Nothing leaves it alone.
enum class CommitOutcome { Nothing, Keep, Duplicate, ZeroLength };

CommitOutcome commitOutcome(const Construction& c, const Pool* pool, engine::Vec2 begin,
                            engine::Vec2 end);
// Does it: a kept element gets begin and end as its pivots, is built and goes into pool (when
// there is one). Returns what was done. quiet builds it without its placing sound.
CommitOutcome commitElement(Construction& c, Pool* pool, engine::Vec2 begin, engine::Vec2 end,
                            bool quiet = false);
