/*
 * Builds the whole error line first and uses that text as the key, so the same problem on an
 * object of another name is still logged.
 */
#include "constructions/report_once.h"

#include "platform/core/format.h"
#include "platform/engine/engine.h"

void ReportOnce::error(const engine::Component& owner, std::string_view type,
                       std::string_view problem) {
    std::string line = engine::componentPlace(type, owner.gameObject().name()) + " in scene \"" +
                       owner.engine().sceneName() + "\": " + std::string(problem);
    if (written_.insert(line).second) {
        owner.engine().log().error(line);
    }
}
