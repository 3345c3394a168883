#pragma once

#include "folder/esito.h"
#include "folder/scheda_prenotazione.h"
#include "folder/sistema_file.h"

#include <chrono>

// A run takes well under a second, seldom more than a few: its record is
// stamped every ten seconds while it works. A record that nobody stamped for
// two minutes leaves time for a client stalled on its server, and for
// clocks of clients that stamp with their own time and differ by up to a
// minute and a half.
constexpr std::chrono::seconds StampEvery{10};
constexpr std::chrono::minutes Lease{2};

// Whether the process that a record names is provably gone, the one rule by
// which the claims, the check and the cleaning of temporaries judge an
// owner; `file` is the record, or a file its process writes. A process of
// this machine, boot and namespace is gone once it has ended and nobody
// holds the file's lock, as the system may hide another user's process; any
// other, or none named (a record a power cut left blank), once nobody holds
// the lock and the file has not been stamped for the lease. `now` is by the
// clock that stamps the folder's files, as near as the caller can tell it.
// A record marked left is gone whatever it names; a garbled one never is.
Esito OwnerGone(SistemaFile& files, FileAperto& file, const SchedaPrenotazione& record, const IdProcesso& me,
                std::chrono::system_clock::time_point now, bool& gone);
