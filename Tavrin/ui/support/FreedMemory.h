#pragma once

namespace Tavrin {

// After a view that held much (a long thread, a video player) is let go: its many small blocks
// are freed across the heap, where the allocator keeps them for reuse rather than giving them
// back. On the next turn of the event loop the free pages go back to the system.
void giveFreedMemoryBackSoon();

}  // namespace Tavrin
