#pragma once

// An open file descriptor that is closed when it goes out of scope.

namespace foundation {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    bool isOpen() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    // Hands the descriptor over; this one is closed afterwards.
    int release();
    // Closes now; a failed close can mean a failed delayed write.
    bool close();

private:
    int descriptor_;
};

} // namespace foundation
