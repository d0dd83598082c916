/*
 * Returns the version and asset folder fixed at build time; compilation stops if either is
 * undefined.
 */
#include "platform/Version.h"

#ifndef PLINKBOOK_VERSION
#error "the build defines PLINKBOOK_VERSION"
#endif
#ifndef PLINKBOOK_ASSET_DIR
#error "the build defines PLINKBOOK_ASSET_DIR"
#endif

namespace pb {

const char* version() { return PLINKBOOK_VERSION; }
const char* defaultAssetDir() { return PLINKBOOK_ASSET_DIR; }

}  // namespace pb
