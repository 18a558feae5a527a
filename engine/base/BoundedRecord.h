#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// What the desktop stand-ins record for tests to inspect keeps only its latest entries: a headless
// run of hours must not grow with every battle. When full, the oldest half goes.
constexpr std::size_t kRecordsKept = 4096;

template <class T>
void appendBounded(std::vector<T>& records, T record, std::size_t keep = kRecordsKept) {
    if (records.size() >= keep)
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(keep / 2));
    records.push_back(std::move(record));
}

}  // namespace engine
