#pragma once
// Error lines for bad scene data that a component meets again and again (every
// frame, every run): each distinct line is written once per component.

#include <set>
#include <string>
#include <string_view>

#include "platform/core/component.h"

class ReportOnce {
  public:
    // Writes "<type> on "<object>" in scene "<scene>": <problem>" at error level, unless this
    // line was written before by the same owner.
    void error(const engine::Component& owner, std::string_view type, std::string_view problem);

  private:
    std::set<std::string, std::less<>> written_;
};
