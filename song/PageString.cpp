/*
 * Converts a page between its stored text and nine slot fields. splitPage chooses a splitter by
 * the song's form, and both splitters pass their pieces through putField, which replaces an
 * unreadable piece with the empty marker and so lets them flag damage. joinPage checks the fields
 * again, so its output is well formed whatever the caller put in them. The form is not stored in
 * the result; the caller passes the same one to each step.
 */
#include "song/PageString.h"

namespace pb {

PageForm formOfPage(std::string_view firstPage) {
    return firstPage.find(',') == std::string_view::npos ? PageForm::Fixed : PageForm::Comma;
}

PageForm formOfSong(const std::vector<std::string>& pages) {
    return pages.empty() ? PageForm::Fixed : formOfPage(pages.front());
}

std::string_view emptyField(PageForm form) {
    return form == PageForm::Comma ? kCommaEmptyField : kFixedEmptyField;
}

std::string emptyPage(PageForm form) {
    SlotFields fields;
    fields.fill(std::string(emptyField(form)));
    return joinPage(fields, form);
}

bool isEmptyField(std::string_view field, PageForm form) { return field == emptyField(form); }

std::optional<Chord> decodeField(std::string_view field, PageForm form) {
    if (isEmptyField(field, form)) return std::nullopt;
    return parseChordCode(field);
}

bool isValidField(std::string_view field, PageForm form) {
    return isEmptyField(field, form) || parseChordCode(field).has_value();
}

namespace {

// Stores one raw piece as a clean field; reports whether it was readable.
bool putField(std::string& out, std::string_view piece, PageForm form) {
    if (isValidField(piece, form)) {
        out.assign(piece);
        return true;
    }
    out.assign(emptyField(form));
    return false;
}

ParsedPage splitFixed(std::string_view page) {
    ParsedPage parsed;
    // A wrong length marks the page but does not stop the reading: 11 characters still give slots
    // 1 to 3, and the two left over are dropped.
    parsed.damaged = page.size() != kFixedPageLength;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const std::size_t at = slotOffset(slot);
        std::string& out = parsed.fields[static_cast<std::size_t>(slot - 1)];
        // Tested before substr, which would return a shortened piece or throw when the offset lies
        // past the end.
        if (at + kFieldWidth > page.size()) {
            out.assign(kFixedEmptyField);  // already marked damaged by the length
            continue;
        }
        if (!putField(out, page.substr(at, kFieldWidth), PageForm::Fixed)) parsed.damaged = true;
    }
    return parsed;
}

ParsedPage splitComma(std::string_view page) {
    ParsedPage parsed;
    std::size_t start = 0;
    int count = 0;  // fields seen, also past the ninth
    while (true) {
        const std::size_t comma = page.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? page.size() : comma;
        if (count < kSlotCount) {
            if (!putField(parsed.fields[static_cast<std::size_t>(count)],
                          page.substr(start, end - start), PageForm::Comma)) {
                parsed.damaged = true;
            }
        }
        // Counted after the last piece too, before the loop ends. Even an empty page counts as one
        // field, and a trailing comma adds an empty, unreadable one.
        ++count;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    for (int slot = count; slot < kSlotCount; ++slot) {
        parsed.fields[static_cast<std::size_t>(slot)].assign(kCommaEmptyField);
    }
    if (count != kSlotCount) parsed.damaged = true;
    return parsed;
}

}  // namespace

ParsedPage splitPage(std::string_view page, PageForm form) {
    return form == PageForm::Comma ? splitComma(page) : splitFixed(page);
}

std::string joinPage(const SlotFields& fields, PageForm form) {
    std::string page;
    // Six characters per slot cover the longest comma field, "blank", plus its comma.
    page.reserve(form == PageForm::Comma ? kSlotCount * 6 : kFixedPageLength);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (form == PageForm::Comma && i > 0) page += ',';
        // A marker of the other form is not valid here: "000" in a comma song is written as
        // "blank".
        page += isValidField(fields[i], form) ? std::string_view(fields[i]) : emptyField(form);
    }
    return page;
}

}  // namespace pb
