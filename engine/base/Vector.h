/*
 * A list of counted objects that holds one reference for each slot, so an object added twice is
 * retained twice. Adding retains and removing releases, and null is turned away on the way in,
 * which lets the other methods release without a check. Changing the list during a loop over it
 * invalidates the iterators.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// An ordered list that retains what it holds. Battle pools keep their objects here so they live
// exactly as long as the list does.
template <class T>
class Vector {
public:
    Vector() = default;
    Vector(const Vector& o) : items_(o.items_) {
        for (T* p : items_) p->retain();
    }
    Vector& operator=(const Vector& o) {
        if (this != &o) {
            // Retained before clear(), so objects that are in both lists survive the release of
            // the old contents.
            for (T* p : o.items_) p->retain();
            clear();
            items_ = o.items_;
        }
        return *this;
    }
    ~Vector() { clear(); }

    void reserve(std::size_t n) { items_.reserve(n); }
    void pushBack(T* p) {
        if (!p) return;
        p->retain();
        items_.push_back(p);
    }
    void insert(std::size_t index, T* p) {
        if (!p) return;
        p->retain();
        // An index past the end appends: 9 in a list of three inserts at 3.
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), p);
    }
    // Removes only the first match, with its one reference; later duplicates stay.
    void eraseObject(T* p) {
        auto it = std::find(items_.begin(), items_.end(), p);
        if (it == items_.end()) return;
        items_.erase(it);
        p->release();
    }
    void erase(std::size_t index) {
        if (index >= items_.size()) return;
        T* p = items_[index];
        // The slot goes before the release, so a destructor that looks at this list no longer
        // finds the object.
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        p->release();
    }
    void clear() {
        // Destructors run by these releases may change this list; they then act on the emptied
        // items_, not on the vector being looped over.
        std::vector<T*> old;
        old.swap(items_);
        for (T* p : old) p->release();
    }
    bool contains(const T* p) const { return std::find(items_.begin(), items_.end(), p) != items_.end(); }
    // Throws std::out_of_range for a bad index, while operator[] does not check.
    T* at(std::size_t i) const { return items_.at(i); }
    T* operator[](std::size_t i) const { return items_[i]; }
    T* front() const { return items_.empty() ? nullptr : items_.front(); }
    T* back() const { return items_.empty() ? nullptr : items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T*>& raw() const { return items_; }

private:
    std::vector<T*> items_;
};

}  // namespace engine
