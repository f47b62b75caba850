#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "tarn/BaseObject.h"
#include "tarn/Pointer.h"
#include "tarn/String.h"

// The framework's file interface. At most one member open at a time, one
// current position inside it.
class ZRFile : public virtual BaseObject {
public:
    // Selects the member (or disk file) and positions at its first byte.
    virtual bool Open(const String& name, const String& mode) = 0;
    virtual void Close() = 0;
    // Copies whole items from the current position; never past the member's
    // last byte. Returns the number of whole items read; the position advances
    // by the bytes copied.
    virtual size_t Read(void* buffer, size_t itemSize, size_t itemCount) = 0;
    // Origin 0 from the start, 1 from the current position, 2 from the end.
    // A position past the end makes every later Read return 0.
    virtual int Seek(int32_t offset, int origin) = 0;
    // Size of the open member in bytes, -1 when none is open.
    virtual long GetSize() = 0;
    virtual long Tell() = 0;
};

class DiskFile : public ZRFile {
public:
    DiskFile();
    ~DiskFile() override;
    bool Open(const String& name, const String& mode) override;
    void Close() override;
    size_t Read(void* buffer, size_t itemSize, size_t itemCount) override;
    int Seek(int32_t offset, int origin) override;
    long GetSize() override;
    long Tell() override;
    void* FindInterface(const char* name) override;

private:
    void* stream;  // FILE*
};

// A read-only file over bytes in memory: the base of ResourceFile and
// MultiFile, and handy in tests.
class MemoryFile : public ZRFile {
public:
    MemoryFile();
    // Serves data as one member reachable under any name (tests, fuzzing).
    MemoryFile(const void* data, size_t size);
    bool Open(const String& name, const String& mode) override;
    void Close() override;
    size_t Read(void* buffer, size_t itemSize, size_t itemCount) override;
    int Seek(int32_t offset, int origin) override;
    long GetSize() override;
    long Tell() override;
    void* FindInterface(const char* name) override;

protected:
    void SetView(const unsigned char* data, size_t size);  // the open member
    const unsigned char* viewData;
    size_t viewSize;
    size_t position;
    bool isOpen;
    std::vector<unsigned char> owned;
    bool servesAnyName;  // built over bytes: every name opens them
};

// Reads an embedded resource of a module. Open takes the designation
// "NAME\nTYPE".
class ResourceFile : public MemoryFile {
public:
    ResourceFile();
    void SetModule(void* moduleHandle);
    bool Open(const String& designation, const String& mode) override;
    void* FindInterface(const char* name) override;

private:
    void* module;
};

// A "ZRMF" archive read from another file; Open selects a member by name.
class MultiFile : public MemoryFile {
public:
    MultiFile();
    // Opens designation on source and reads the archive into memory. False for
    // a missing source, a missing resource, or bytes that are not an archive
    // (bad magic, a directory or member outside the data, a name field without
    // its terminating zero).
    bool OpenMultiFile(Pointer<ZRFile> source, const String& designation);
    // Selects the member whose name matches exactly, letter case included.
    bool Open(const String& name, const String& mode) override;
    void* FindInterface(const char* name) override;

    struct Member {
        String name;
        uint32_t first;
        uint32_t size;
    };
    const std::vector<Member>& GetMembers() const { return members; }

private:
    std::vector<unsigned char> archive;
    std::vector<Member> members;
};
