// Linked into the window test programs of the address-sanitizer build only.
//
// libVLC unloads its plugins when its instance is released, long before the
// leak check runs at exit; a leak report then holds only "<unknown module>"
// frames, which no suppression can name. A dlclose that does nothing keeps
// every library mapped to the end: what the libraries keep for the life of
// the process stays reachable from their data, the rest of their reports
// carry their names for tests/lsan-suppressions.txt, and a leak with only
// our own frames is still reported.
//
// The executable's dynamic symbol comes first in the lookup order, so every
// dlclose of the process ends here.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) { return 0; }
