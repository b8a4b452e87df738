#pragma once
// Work split into numbered chunks and run on several threads. The calling thread only waits and
// reports: whatever it is told about progress happens on it, never on a worker, so a window's
// logic stays on its own thread.
#include <cstddef>
#include <functional>

namespace tabulor {

// The cores this process may run on (a CPU affinity mask such as taskset's counts), at least 1.
int AvailableCores();

// How many threads a parallel part uses: `requested` when above 0, else the available cores.
int ThreadsFor(int requested);

// Runs task(worker, chunk) for every chunk 0..chunks-1 on `threads` threads (1: on the calling
// thread alone); `worker` (0..threads-1) lets a task use storage of its own thread. A task that
// returns false stops the chunks after its own from starting (earlier ones still run), so the
// first failure in chunk order is always found. `done(n)` runs on the calling thread each time
// the first n chunks have all finished. With a `window` above 0 no chunk starts before all but
// `window` of those ahead of it are done, so what chunks hand on in order (records waiting for
// the file) stays bounded however the threads are scheduled. An exception of a task, or of
// `done`, is raised again here once every worker has stopped: the one of the lowest chunk.
void RunChunks(std::size_t chunks, int threads,
               const std::function<bool(int worker, std::size_t chunk)>& task,
               const std::function<void(std::size_t done)>& done = {}, std::size_t window = 0);

}  // namespace tabulor
