#pragma once
// The two URL openers: the desktop's handler, and a recorder for headless runs and tests.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace pb {

// Hands the URL to the desktop (SDL_OpenURL). A failure is reported on stderr, never thrown:
// a link that cannot be opened must not stop the app.
class SystemUrlOpener final : public UrlOpener {
public:
    void open(const std::string& url) override;
};

// Keeps every URL it was asked to open, in order; optionally echoes each as "url <URL>" on a
// stream so a script run shows what would have been opened.
class RecordingUrlOpener final : public UrlOpener {
public:
    explicit RecordingUrlOpener(std::ostream* echo = nullptr) : echo_(echo) {}
    void open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }
    void clear() { opened_.clear(); }

private:
    std::ostream* echo_;
    std::vector<std::string> opened_;
};

}  // namespace pb
