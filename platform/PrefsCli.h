#pragma once
// `plinkbook prefs ...`: the preference store as text, for backups, moves and repairs.
#include <iosfwd>
#include <string>
#include <vector>

namespace pb {

// `args` are the words after `plinkbook prefs`:
//   dump [--data DIR]           every entry, one a line, sorted by key bytes
//   import FILE [--data DIR]    sets every entry of FILE (- reads stdin) in one transaction;
//                               entries not in FILE are kept
// Returns the exit status: 0 done, 2 bad usage or a malformed FILE (nothing changed), else the
// StoreError's code.
int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, reading `import -` from `in`.
int runPrefsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err);

}  // namespace pb
