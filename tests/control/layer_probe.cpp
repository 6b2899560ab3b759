// Compiled as part of the control, with one header the control must not see: the build fails,
// and the test that builds it expects exactly that failure.
#include LAYER_PROBE_HEADER
