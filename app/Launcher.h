#pragma once

namespace pb {
// Parses the command line, runs the requested mode and returns the process exit status.
int launch(int argc, char** argv);
}  // namespace pb
