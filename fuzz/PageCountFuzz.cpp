// The stored page count on any text: always a usable count, and what the app writes for it is
// clean and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "song/PageCount.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int pages = pb::parsePageCount(text);
    FUZZ_CHECK(pages >= pb::kMinPageCount && pages <= pb::kMaxPageCount);

    const std::string written = pb::pageCountText(pages);
    FUZZ_CHECK(pb::isCleanPageCount(written));
    FUZZ_CHECK(pb::parsePageCount(written) == pages);
    // Clean text is exactly what the app would have written.
    if (pb::isCleanPageCount(text)) FUZZ_CHECK(written == text);
    return 0;
}
