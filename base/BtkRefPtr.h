// Holder of one reference to a BtkObject subclass; taking a pointer adds a reference,
// dropping or replacing it releases one.
#pragma once

#include <cstddef>
#include <utility>

template <class T>
class BtkRefPtr
{
public:
    BtkRefPtr() = default;
    BtkRefPtr(std::nullptr_t) {}
    BtkRefPtr(T* object) : ptr_(object) { if (ptr_) ptr_->ref(); }
    BtkRefPtr(const BtkRefPtr& other) : BtkRefPtr(other.ptr_) {}
    BtkRefPtr(BtkRefPtr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
    template <class U>
    BtkRefPtr(const BtkRefPtr<U>& other) : BtkRefPtr(other.get()) {}
    ~BtkRefPtr() { if (ptr_) ptr_->unref(); }

    // The new reference is taken before the old one goes, so that assigning an object
    // the old one alone keeps alive (p = p->child) is safe.
    BtkRefPtr& operator=(T* object)
    {
        if (object)
            object->ref();
        T* old = ptr_;
        ptr_ = object;
        if (old)
            old->unref();
        return *this;
    }
    BtkRefPtr& operator=(const BtkRefPtr& other) { return *this = other.ptr_; }
    BtkRefPtr& operator=(BtkRefPtr&& other) noexcept
    {
        // other may live inside the old object: empty it before the old one is released.
        T* taken = other.ptr_;
        other.ptr_ = nullptr;
        T* old = ptr_;
        ptr_ = taken;
        if (old)
            old->unref();
        return *this;
    }
    template <class U>
    BtkRefPtr& operator=(const BtkRefPtr<U>& other) { return *this = other.get(); }

    void reset() { *this = static_cast<T*>(nullptr); }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool valid() const { return ptr_ != nullptr; }

    friend bool operator==(const BtkRefPtr& a, const BtkRefPtr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator!=(const BtkRefPtr& a, const BtkRefPtr& b) { return a.ptr_ != b.ptr_; }
    friend bool operator==(const BtkRefPtr& a, const T* b) { return a.ptr_ == b; }
    friend bool operator!=(const BtkRefPtr& a, const T* b) { return a.ptr_ != b; }
    friend bool operator<(const BtkRefPtr& a, const BtkRefPtr& b) { return a.ptr_ < b.ptr_; }

private:
    T* ptr_ = nullptr;
};
