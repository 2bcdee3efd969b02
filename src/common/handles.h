// One owner per handle: small non-copyable wrappers that close in the
// destructor. Ownership moves; nothing is shared.
#pragma once

#include <utility>

#include "common/win32.h"

#include <objbase.h>

namespace zirk {

// A kernel handle (file, process, event...). Both NULL and
// INVALID_HANDLE_VALUE count as "no handle", since the API uses both.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE Get() const noexcept { return handle_; }
    bool Valid() const noexcept { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const noexcept { return Valid(); }
    HANDLE Release() noexcept { return std::exchange(handle_, nullptr); }
    void Reset(HANDLE handle = nullptr) noexcept {
        if (Valid()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// A FindFirstFile listing, closed with FindClose.
class FindHandle {
public:
    FindHandle() = default;
    explicit FindHandle(HANDLE handle) noexcept : handle_(handle) {}
    FindHandle(FindHandle&& other) noexcept : handle_(other.Release()) {}
    FindHandle& operator=(FindHandle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() { Reset(); }

    HANDLE Get() const noexcept { return handle_; }
    bool Valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const noexcept { return Valid(); }
    HANDLE Release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept {
        if (Valid()) {
            FindClose(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// An open registry key.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key) noexcept : key_(key) {}
    RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    RegKey& operator=(RegKey&& other) noexcept {
        Reset(std::exchange(other.key_, nullptr));
        return *this;
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() { Reset(); }

    // Opens an existing key; an empty RegKey when that fails (a failed
    // read is a silent decision in this product).
    static RegKey Open(HKEY root, std::string_view subKey, REGSAM access = KEY_READ);
    // Opens or creates the key; throws Win32Error on failure.
    static RegKey Create(HKEY root, std::string_view subKey, REGSAM access = KEY_READ | KEY_WRITE);

    // A REG_SZ or REG_EXPAND_SZ value (not expanded); false when the key
    // is empty, the value is missing or of another type. name "" is the
    // key's default value.
    bool ReadString(std::string_view name, std::string& value) const;
    // Writes a REG_SZ value; throws Win32Error on failure.
    void WriteString(std::string_view name, std::string_view value);

    HKEY Get() const noexcept { return key_; }
    bool Valid() const noexcept { return key_ != nullptr; }
    explicit operator bool() const noexcept { return Valid(); }
    void Reset(HKEY key = nullptr) noexcept {
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
        key_ = key;
    }

private:
    HKEY key_ = nullptr;
};

// A COM interface pointer that releases what it holds.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        Reset();
        ptr_ = std::exchange(other.ptr_, nullptr);
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { Reset(); }

    T* Get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }
    // For functions that hand out a new reference through T**.
    T** Put() noexcept {
        Reset();
        return &ptr_;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }
    void Reset() noexcept {
        if (ptr_ != nullptr) {
            std::exchange(ptr_, nullptr)->Release();
        }
    }
    // QueryInterface into another smart pointer; returns the HRESULT.
    template <typename U>
    HRESULT As(ComPtr<U>& other) const noexcept {
        if (ptr_ == nullptr) {
            return E_POINTER;
        }
        return ptr_->QueryInterface(__uuidof(U), other.PutVoid());
    }

private:
    T* ptr_ = nullptr;
};

// COM in a single-threaded apartment on the calling thread for the
// object's lifetime. Undone only when this object did it; a thread already
// in another apartment keeps it (Ok() says whether COM is usable).
class ComInit {
public:
    ComInit() noexcept : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    ~ComInit() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    bool Ok() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

}  // namespace zirk
