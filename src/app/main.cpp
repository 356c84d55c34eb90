// quillmarsh: the game and its command line.

#include "app/cli.h"
#include "app/install_paths.h"
#include "platform/app/paths.h"

int main(int argc, char** argv) {
    return runCommandLine(argc, argv, resourceRoot(engine::executableDir()));
}
