// The page-string reader on any text, in both forms. What is read must always be writable as a
// clean page, and that page must read back as the same fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "song/PageString.h"

namespace {

void checkForm(std::string_view text, pb::PageForm form) {
    const pb::ParsedPage parsed = pb::splitPage(text, form);
    for (const std::string& f : parsed.fields) {
        FUZZ_CHECK(pb::isValidField(f, form));
        const auto chord = pb::decodeField(f, form);
        FUZZ_CHECK(chord.has_value() != pb::isEmptyField(f, form));
        // A field that reads as a chord is written exactly as that chord's code.
        if (chord) FUZZ_CHECK(pb::chordField(*chord) == f);
    }

    const std::string joined = pb::joinPage(parsed.fields, form);
    const pb::ParsedPage again = pb::splitPage(joined, form);
    FUZZ_CHECK(!again.damaged);
    FUZZ_CHECK(again.fields == parsed.fields);
    FUZZ_CHECK(pb::joinPage(again.fields, form) == joined);
    FUZZ_CHECK(pb::formOfPage(joined) == form);
    if (form == pb::PageForm::Fixed) FUZZ_CHECK(joined.size() == pb::kFixedPageLength);
    // An undamaged page is exactly what would be written for it.
    if (!parsed.damaged) FUZZ_CHECK(joined == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkForm(text, pb::PageForm::Fixed);
    checkForm(text, pb::PageForm::Comma);
    // The form is decided by a comma anywhere in the first page.
    FUZZ_CHECK((pb::formOfPage(text) == pb::PageForm::Comma) == (text.find(',') != std::string_view::npos));
    return 0;
}
