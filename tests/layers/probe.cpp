// Compiled with a game folder's settings and one backend header named by QM_PROBE_HEADER: the
// build must refuse it.
#include QM_PROBE_HEADER
