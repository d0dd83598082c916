/*
 * Moves preference entries between a store and its text form from the command line. The words are
 * first sorted into a verb, operands and a folder. A dump then opens the store and prints its
 * entries, while an import builds its whole list in memory and hands it to the store in a single
 * call. Faults are printed to the error stream and end as a non-zero status, with StoreError
 * caught in one place.
 */
#include "platform/PrefsCli.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "platform/PrefStore.h"
#include "platform/PrefsText.h"

namespace pb {
namespace {

constexpr const char* kUsage =
    "usage: plinkbook prefs dump [--data DIR]\n"
    "       plinkbook prefs import FILE [--data DIR]   (FILE - reads standard input)\n";

// Once parseArgs has succeeded, verb is dump or import, and operands holds one name for import and
// none for dump. runPrefsCommand relies on this when it reads operands[0] without a check.
struct Command {
    std::string verb;
    std::vector<std::string> operands;
    std::optional<std::filesystem::path> dataDir;
};

// Returns nothing after printing why and the usage line.
std::optional<Command> parseArgs(const std::vector<std::string>& args, std::ostream& err) {
    auto bad = [&](const std::string& why) {
        err << "plinkbook prefs: " << why << '\n' << kUsage;
        return std::nullopt;
    };
    if (args.empty()) return bad("missing command");
    Command c;
    c.verb = args[0];
    if (c.verb != "dump" && c.verb != "import") return bad("unknown command \"" + c.verb + "\"");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data") {
            // The end test comes first because args[i + 1] may be read only when it exists.
            if (i + 1 == args.size() || args[i + 1].empty()) return bad("--data needs a folder");
            if (c.dataDir) return bad("--data given twice");
            // Stepping i here keeps the folder from being read again as an operand.
            c.dataDir = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return bad("unknown option \"" + a + "\"");
        } else {
            // A lone - also lands here, since the option test asks for more than one character.
            c.operands.push_back(a);
        }
    }
    const std::size_t want = c.verb == "import" ? 1 : 0;
    if (c.operands.size() != want)
        return bad(c.verb == "import" ? "import needs exactly one FILE" : "dump takes no FILE");
    return c;
}

// Reads and checks every line before the store is touched, so a fault changes nothing.
std::optional<std::vector<PrefEntry>> readDump(std::istream& in, const std::string& name, std::ostream& err) {
    std::vector<PrefEntry> entries;
    std::string line;
    for (long lineNo = 1; std::getline(in, line); ++lineNo) {
        std::string why;
        auto e = parseDumpLine(line, why);
        if (!e) {
            err << name << ':' << lineNo << ": " << why << '\n';
            return std::nullopt;
        }
        entries.push_back(std::move(*e));
    }
    // getline stops the loop both at the end of the input and on a read error, and bad() tells the
    // two apart. Without this test a half-read file would be imported as if it were whole.
    if (in.bad()) {
        err << name << ": read error\n";
        return std::nullopt;
    }
    return entries;
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runPrefsCommand(args, std::cin, out, err);
}

int runPrefsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    auto cmd = parseArgs(args, err);
    if (!cmd) return 2;
    try {
        const std::filesystem::path dir = cmd->dataDir ? *cmd->dataDir : PrefStore::defaultDataDir();
        if (cmd->verb == "dump") {
            // Looking must not create a store where there is none.
            std::error_code ec;
            // If the check itself fails, ec is set and opening the store is left to report the
            // fault.
            if (!std::filesystem::exists(dir / PrefStore::kFileName, ec) && !ec) return 0;
            PrefStore store(dir);
            out << formatDump(store.entries());
            // Buffered output may fail only when it is written out, so the flush has to come
            // before the stream is tested.
            out.flush();
            if (!out) {
                err << "plinkbook prefs: cannot write the dump\n";
                return 2;
            }
            return 0;
        }
        const std::string& file = cmd->operands[0];
        std::optional<std::vector<PrefEntry>> entries;
        if (file == "-") {
            entries = readDump(in, "<stdin>", err);
        } else {
            std::ifstream f(file, std::ios::binary);
            if (!f) {
                err << "plinkbook prefs: cannot read " << file << ": " << std::strerror(errno) << '\n';
                return 2;
            }
            entries = readDump(f, file, err);
        }
        if (!entries) return 2;
        // Opened only after the input has parsed, so a malformed file neither creates a store nor
        // takes its lock.
        PrefStore store(dir);
        store.setAll(*entries);
        out << "Imported " << entries->size() << (entries->size() == 1 ? " entry" : " entries") << " into "
            << store.file().string() << '\n';
        return 0;
    } catch (const StoreError& e) {
        err << "plinkbook: " << e.what() << '\n';
        return e.exitCode();
    }
}

}  // namespace pb
