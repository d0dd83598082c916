#include "app/Launcher.h"

#include <iostream>

namespace pb {
int launch(int, char**) {
    std::cerr << "plinkbook: not built yet\n";
    return 1;
}
}  // namespace pb
