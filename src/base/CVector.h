// CVector: the program's growable array.
//
// A plain value type: copies are deep unless the source is a shared view, in
// which case the copy becomes another view of the same buffer.  Views refuse
// every mutation of their length (push_back, assign, erase of the last
// element, text assignment) by throwing CError, since a change through one
// view would silently change the others.  Growth is capacity * 3 / 2 + 16;
// copies allocate exactly count elements; assign reuses a large enough buffer.
// An allocation that fails throws std::bad_alloc (the script error "out of
// memory" at the script boundary).
//
// Texts are CVector<char> holding the terminating zero as last element, so a
// text of n characters has count n + 1 and the empty text is the empty vector.
//
// A vector becomes a view only through ShareBuffer() (which turns an unshared
// vector into the first view of its own buffer) or by copy assignment from a
// view.  Not thread-safe: the share counter is a plain integer.
#pragma once

#include "base/Error.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace tessarin {

template <typename T> class CVector {
public:
    CVector() = default;
    CVector(const CVector& other) { *this = other; }
    ~CVector() { clear(); }

    // Releases the vector: count and capacity 0; a view leaves the buffer to
    // the remaining views, the last view or an owner frees it.
    // (GCC cannot see that two views never both reach the delete of their
    // common counter and warns of a use after free when it inlines two
    // releases; the counter logic is exercised by the unit tests.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wuse-after-free"
    void clear() {
        m_count = 0;
        m_capacity = 0;
        if (m_shared) {
            if (--*m_shareCount >= 1) {
                m_data = nullptr;
                m_shared = 0;
                m_shareCount = nullptr;
                return;
            }
            m_shared = 0;
            delete m_shareCount;
            m_shareCount = nullptr;
        }
        delete[] m_data;
        m_data = nullptr;
    }
#pragma GCC diagnostic pop

    CVector& operator=(const CVector& other) {
        if (&other == this) return *this;
        clear();
        if (other.m_count == 0) return *this;
        if (other.m_shared) {
            m_shared = 1;
            m_data = other.m_data;
            m_shareCount = other.m_shareCount;
            ++*m_shareCount;
            m_count = m_capacity = other.m_count;
            return *this;
        }
        m_data = Allocate(other.m_count);
        m_count = m_capacity = other.m_count;
        for (int32_t i = 0; i < m_count; ++i)
            m_data[i] = other.m_data[i];
        return *this;
    }

    // count = n, every element = value.  A larger buffer stays in use.
    void assign(int32_t n, const T& value) {
        if (m_shared) Refuse("assign");
        if (m_capacity < n) {
            delete[] m_data;
            m_data = Allocate(n);
            m_capacity = n;
        }
        m_count = n;
        for (int32_t i = 0; i < n; ++i)
            m_data[i] = value;
    }

    void push_back(const T& value) {
        if (m_shared) Refuse("push_back");
        if (m_count >= m_capacity) {
            int32_t capacity = m_capacity * 3 / 2 + 16;
            T* data = Allocate(capacity);
            for (int32_t i = 0; i < m_count; ++i)
                data[i] = m_data[i];
            delete[] m_data;
            m_data = data;
            m_capacity = capacity;
        }
        m_data[m_count++] = value;
    }

    // Removes the last element.
    void erase_last() {
        if (m_shared) Refuse("erase");
        --m_count;
    }

    // Turns an unshared vector into the first view of its own buffer.
    void ShareBuffer() {
        if (m_shared || m_data == nullptr) return;
        m_shared = 1;
        m_shareCount = new int32_t(1);
    }

    T& operator[](int32_t i) {
        return m_data[i];
    }
    const T& operator[](int32_t i) const {
        return m_data[i];
    }
    int32_t size() const {
        return m_count;
    }
    int32_t capacity() const {
        return m_capacity;
    }
    bool empty() const {
        return m_count == 0;
    }
    bool IsShared() const {
        return m_shared != 0;
    }
    int32_t ShareCount() const {
        return m_shared ? *m_shareCount : 0;
    }
    T* data() {
        return m_data;
    }
    const T* data() const {
        return m_data;
    }
    T* begin() {
        return m_data;
    }
    T* end() {
        return m_data + m_count;
    }
    const T* begin() const {
        return m_data;
    }
    const T* end() const {
        return m_data + m_count;
    }
    T& back() {
        return m_data[m_count - 1];
    }
    const T& back() const {
        return m_data[m_count - 1];
    }

private:
    static T* Allocate(int32_t n) {
        T* data = new (std::nothrow) T[static_cast<size_t>(n)];
        if (data == nullptr) throw std::bad_alloc(); // reported where it is caught
        return data;
    }

    [[noreturn]] static void Refuse(const char* operation) {
        Fail("Error: Invalid function in CVector (%s)\n", operation);
    }

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_shared = 0;
    int32_t* m_shareCount = nullptr;
    T* m_data = nullptr;
};

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------
using CText = CVector<char>;

// A text from a C string: count = length + 1.  The empty string gives the
// empty vector.
inline CText MakeText(const char* text) {
    CText result;
    size_t length = std::strlen(text);
    if (length == 0) return result;
    result.assign(static_cast<int32_t>(length + 1), '\0');
    std::memcpy(result.data(), text, length);
    return result;
}

// Replaces the contents by a text, reusing the buffer when it is large enough;
// the empty text releases the vector.
inline void AssignText(CText& target, const char* text) {
    size_t length = std::strlen(text);
    if (length == 0) {
        if (target.IsShared()) Fail("Error: Invalid function in CVector (assign)\n");
        target.clear();
        return;
    }
    target.assign(static_cast<int32_t>(length + 1), '\0');
    std::memcpy(target.data(), text, length);
}

// The text as a C string; "" for the empty vector.
inline const char* TextOf(const CText& text) {
    return text.size() > 0 ? text.data() : "";
}

// a's characters followed by b's characters and one terminating zero.  The
// characters of a are copied one by one, so a shared view on the left is
// fine: the result is always a vector of its own.
inline CText operator+(const CText& a, const CText& b) {
    CText result;
    if (a.size() > 1)
        for (int32_t i = 0; i < a.size(); ++i)
            result.push_back(a[i]);
    while (result.size() > 0 && result.back() == '\0')
        result.erase_last();
    for (int32_t i = 0; i < b.size(); ++i)
        if (b[i] != '\0') result.push_back(b[i]);
    result.push_back('\0');
    return result;
}

} // namespace tessarin
