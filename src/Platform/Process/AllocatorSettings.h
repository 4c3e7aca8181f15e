#pragma once

// How the C library's allocator keeps memory the program has freed, set once at start before
// anything is allocated on other threads.
//
// By default glibc raises the size above which a block gets pages of its own each time such a
// block is freed, up to 32 MiB: after one long answer, every buffer of up to its size comes from
// the heap instead, and the heap keeps the pages of the freed ones. The size is fixed here, so a
// large buffer's pages go back to the system the moment it is freed, and the heap gives back its
// free top once it is larger than a few of them.
//
// Every thread also allocates from the one heap. Otherwise a thread gets a heap of its own, and
// memory goes back to the heap of the thread that allocated it: the pieces of a reply read on
// the network's thread and freed on the main thread once read pile up, in a fast stream, as tens
// of megabytes of free but scattered memory in the network thread's heap, which nothing gives
// back.
namespace AllocatorSettings {

// blocks at least this large get pages of their own
constexpr int mmapThreshold = 128 * 1024;
// free memory at the heap's top past this goes back to the system
constexpr int trimThreshold = 512 * 1024;
// heaps shared by all threads
constexpr int arenaCount = 1;

// Sets all three; false where the allocator does not take them.
bool apply();

} // namespace AllocatorSettings
