#include "lookup_run.h"

#include "folder/file_names.h"
#include "survey/stato_cartella.h"
#include "listed_numbers.h"
#include "setaccio.h"
#include "standard_streams.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Answer(std::uint64_t n, bool prime)
{
    WriteResult(std::to_string(n) + (prime ? " è" : " non è") + " primo.\n");
    return EXIT_SUCCESS;
}

int Failed(const std::string& text)
{
    std::fprintf(stderr, "Errore: %s.\n", text.c_str());
    return EXIT_FAILURE;
}

}  // namespace

int RunLookup(const RichiestaLotto& request, SistemaFile& files)
{
    const std::uint64_t n = request.First;
    // No list holds them: the first million's lists start at 2 and 4.
    if (n < 4)
        return Answer(n, n >= 2);
    StatoCartella state;
    if (const Esito judged = JudgeFolder(files, state); !judged.ok())
        return Failed(judged.text());
    const Intervallo interval = HoldingInterval(n);
    const std::string unanswered = "nessun file dice se " + std::to_string(n) + " è primo: ";
    if (const Assenza why = Unlisted(state, interval); why != Assenza::None)
        return Failed(unanswered + UnlistedText(why, interval, interval));
    Setaccio sieve;
    std::uint64_t listed = 0;
    if (const std::string fault = CountListed(files, sieve, interval, {n, n}, listed, [](double) {}); !fault.empty())
        return Failed(unanswered + interval.listFile() + ": " + fault + "; --ripara lo rifà");
    return Answer(n, listed == 0);
}
