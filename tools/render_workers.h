// Batch mode on several cores (--jobs N): the lines of the batch answered by N worker processes,
// each a scrivet-render of its own with its own controls and caches, and printed in the order of
// the input with the same answers, statuses and files as one process gives.
//
// The batch's own process reads the input, hands each job line to the worker with the least to
// do, and prints the answers in order as they come back. Lines that write the same picture or
// trace file are run one after the other, in their order, so the file ends as one process would
// leave it.
// A worker that ends unasked (killed, out of memory) answers its lines with status 1 and the
// reason; the others go on.
#pragma once

#include <functional>
#include <string>

#include "render_job.h"

namespace render {

// The worker processes a batch may have at most.
inline constexpr int kMaxJobs = 256;

// The number of workers --jobs 0 asks for: one per core this process may run on.
int JobsForEveryCore();

// Runs the batch in `jobs` (2 or more) workers and returns the worst status. `serve` is what a
// worker process runs, in the forked child, given the descriptors it reads job lines from and
// writes answers to (ServeBatchLines, after the child has set itself up); its return is the
// worker's exit status. The calling process must not have started threads or Qt yet.
Status RunBatchInWorkers(const std::string& path, int jobs,
                         const std::function<int(int in, int out)>& serve);

// A worker's loop: reads job lines from `in` until its end, answers each on `out`. Returns 0,
// or 1 when the batch's process went away.
int ServeBatchLines(int in, int out);

}  // namespace render
