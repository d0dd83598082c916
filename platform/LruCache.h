#pragma once
// A cache bounded by bytes that drops the least recently used entries first. `release` frees a
// value as it leaves (an SDL texture, say).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace pb {

template <class Key, class Value, class Hash>
class LruCache {
public:
    LruCache(std::size_t maxBytes, std::function<void(Value&)> release)
        : maxBytes_(maxBytes), release_(std::move(release)) {}
    ~LruCache() { clear(); }
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The value kept for `key`, now the most recently used; nullptr when there is none.
    Value* find(const Key& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) {
            ++misses_;
            return nullptr;
        }
        ++hits_;
        entries_.splice(entries_.begin(), entries_, it->second);
        return &it->second->value;
    }

    // Keeps `value` (which `key` must not have yet), then drops the oldest entries while over
    // budget; the newest always stays.
    void insert(Key key, Value value, std::size_t bytes) {
        entries_.push_front({std::move(key), std::move(value), bytes});
        index_[entries_.front().key] = entries_.begin();
        bytes_ += bytes;
        while (bytes_ > maxBytes_ && entries_.size() > 1) {
            Entry& old = entries_.back();
            release_(old.value);
            bytes_ -= old.bytes;
            index_.erase(old.key);
            entries_.pop_back();
        }
    }

    void clear() {
        for (Entry& e : entries_) release_(e.value);
        entries_.clear();
        index_.clear();
        bytes_ = 0;
    }

    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t bytes;
    };
    std::size_t maxBytes_;
    std::function<void(Value&)> release_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
    std::uint64_t hits_ = 0, misses_ = 0;
};

}  // namespace pb
