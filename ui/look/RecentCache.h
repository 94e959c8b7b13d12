#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

/** What the text caches keep: values by key, within a bound of entries and one of bytes (each
    value's bytes as its owner counts them). Past either bound the entries used longest ago go
    first, so texts drawn on every paint stay while texts that change (read-outs of levels,
    pitches and values) take turns in the room left: a cache reaches its bound soon after the
    editor opens and stays there, however long it is open. Iterated like the map it holds, in
    no particular order. Not thread-safe. */
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class RecentCache
{
public:
    using Map = std::unordered_map<Key, Value, Hash>;

    RecentCache (std::size_t maxEntriesIn, std::size_t maxBytesIn)
        : maxEntries (maxEntriesIn)
        , maxBytes (maxBytesIn)
    {
    }

    /** The value under key, now the most recently used, or nullptr. */
    Value* find (const Key& key)
    {
        const auto found = entries.find (key);
        if (found == entries.end())
            return nullptr;

        order.splice (order.begin(), order, ages.at (&found->first).at);
        return &found->second;
    }

    /** Keeps value under key as the most recently used, counted as bytes (replacing what the key
        held), then lets the least recently used others go while either bound is passed. The
        reference stays valid until the next add or clear. */
    Value& add (Key key, Value value, std::size_t bytes)
    {
        auto [placed, added] = entries.insert_or_assign (std::move (key), std::move (value));
        const Key* const held = &placed->first;
        if (added)
        {
            order.push_front (held);
            ages.emplace (held, Age { bytes, order.begin() });
        }
        else
        {
            auto& age = ages.at (held);
            heldBytes -= age.bytes;
            age.bytes = bytes;
            order.splice (order.begin(), order, age.at);
        }
        heldBytes += bytes;

        while (order.size() > 1 && (entries.size() > maxEntries || heldBytes > maxBytes))
        {
            const Key* const oldest = order.back();
            const auto entry = entries.find (*oldest);
            heldBytes -= ages.at (oldest).bytes;
            order.pop_back();
            ages.erase (oldest);
            entries.erase (entry);
        }
        return placed->second;
    }

    void clear()
    {
        ages.clear();
        order.clear();
        entries.clear();
        heldBytes = 0;
    }

    std::size_t size() const noexcept { return entries.size(); }
    bool empty() const noexcept { return entries.empty(); }
    /** The bytes of the values held, as they were counted when added. */
    std::size_t bytes() const noexcept { return heldBytes; }

    typename Map::const_iterator begin() const noexcept { return entries.begin(); }
    typename Map::const_iterator end() const noexcept { return entries.end(); }

    const std::size_t maxEntries, maxBytes;

private:
    struct Age
    {
        std::size_t bytes = 0;
        typename std::list<const Key*>::iterator at; // the key's place in order
    };

    Map entries;
    std::list<const Key*> order;              // the keys held, most recently used first
    std::unordered_map<const Key*, Age> ages; // by the key held in entries
    std::size_t heldBytes = 0;
};
