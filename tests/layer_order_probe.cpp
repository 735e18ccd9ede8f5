// Built by the LayerOrder tests only: it includes the header that the build
// names, as a file of the package layer would.
#include KELDOR_PROBE_HEADER

int LayerOrderProbe() { return 0; }
