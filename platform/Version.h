#pragma once
// Build facts the command line reports.
namespace pb {

// The app's version, "MAJOR.MINOR.PATCH".
const char* version();
// The assets folder used when no --assets is given: the source tree's assets/.
const char* defaultAssetDir();

}  // namespace pb
