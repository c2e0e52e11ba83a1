// A buffer of Size bytes, not zeroed (each reader writes before it reads),
// that goes back to its thread when freed and serves the thread's next
// reading. A package's reading takes the same few large buffers every time;
// an allocator that maps each large block anew (AddressSanitizer's, which
// the fuzz runs use) would otherwise map, fault in and unmap them for every
// package, which cost more than the reading itself.
#pragma once

#include <cstddef>
#include <memory>

namespace interfaces::detail {

template <std::size_t Size> class KeptBuffer {
public:
    KeptBuffer() = default;
    KeptBuffer(const KeptBuffer &) = delete;
    KeptBuffer &operator=(const KeptBuffer &) = delete;
    ~KeptBuffer() {
        if (!spare_)
            spare_ = std::move(bytes_);
    }

    // Takes the thread's spare buffer, or a new one.
    void make() {
        bytes_ =
            spare_ ? std::move(spare_) : std::unique_ptr<unsigned char[]>(new unsigned char[Size]);
    }
    explicit operator bool() const { return bytes_ != nullptr; }
    unsigned char *get() const { return bytes_.get(); }

private:
    static thread_local std::unique_ptr<unsigned char[]> spare_;
    std::unique_ptr<unsigned char[]> bytes_;
};

template <std::size_t Size> thread_local std::unique_ptr<unsigned char[]> KeptBuffer<Size>::spare_;

} // namespace interfaces::detail
