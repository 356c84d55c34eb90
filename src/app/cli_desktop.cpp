#include "app/cli_platform.h"

// A window on a desktop has no page around it to answer.
void beforeWindowLoop(GameApp&) {}
