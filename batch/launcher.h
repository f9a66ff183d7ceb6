#pragma once

// What a launcher (mpirun, srun) tells the processes it starts.

// Whether this process was started as one rank of a job.
bool startedAsRank();

// Whether it is the job's rank 0 (or was started alone).
bool startedAsFirstRank();
