#pragma once

// Runs of one process that compute the first million: a run that loads the
// stored primes waits until none is under way.
void BootstrapStarting();
void BootstrapFinished();
