// A failure told up a chain of causes keeps the words of each, the
// innermost cause's kind and reason last; a system call's name, which says
// nothing to the user, gives way to them.

#include "folder/esito.h"
#include "folder/sistema_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// Each row nests its failures inside out: the innermost argument is the first cause, and each
// wrapper adds one operation's words in front. The expected text joins the links with ": " and
// puts at most one reason in parentheses, at the very end.
TEST(FailureChains, KeepEachCausesWords)
{
    using Codice = Esito::Codice;
    // Taken from Reason, not spelled out, so the rows hold whatever wording it gives for EIO; the
    // space and the parentheses are what the chain must add itself.
    const std::string io = " (" + Reason(EIO) + ")";
    // Shared so that the "told twice" rows repeat it exactly, which is what folds two links into
    // one. The last row adds ".lock" to the inner copy: a common beginning is not enough, and both
    // must stay.
    const std::string marker = "impossibile scrivere ultimo.txt";
    const struct {
        const char* what;
        // The wrappers are given no code of their own, so the expected one can only come from the
        // innermost cause.
        Esito failure;
        // Owns its characters: most rows join it from pieces, and a plain pointer would outlive
        // the temporary.
        std::string text;
        // ENOENT two links down must still come out as NotFound.
        Codice code;
    } cases[] = {
        {"three causes without an error number",
         Esito::failure("impossibile richiedere un intervallo",
                        Esito::failure(marker, Esito::failure("nessun nome libero per un file nuovo"))),
         "impossibile richiedere un intervallo: " + marker + ": nessun nome libero per un file nuovo", Codice::Failed},
        {"a system call's error number",
         Esito::failure("impossibile richiedere un intervallo", Esito::failure(marker, SystemFailure("fsync", EIO))),
         "impossibile richiedere un intervallo: " + marker + io, Codice::Failed},
        {"a cause's own words with an error number",
         Esito::failure("impossibile richiedere un intervallo",
                        Esito::failure(marker, Esito::failure("disco guasto", Codice::Failed, EIO))),
         "impossibile richiedere un intervallo: " + marker + ": disco guasto" + io, Codice::Failed},
        {"a system call's kind",
         Esito::failure("impossibile richiedere un intervallo",
                        Esito::failure("impossibile leggere ultimo.txt", SystemFailure("open", ENOENT))),
         "impossibile richiedere un intervallo: impossibile leggere ultimo.txt (" + Reason(ENOENT) + ")",
         Codice::NotFound},
        {"no regular file",
         Esito::failure("impossibile richiedere un intervallo",
                        Esito::failure("impossibile leggere ultimo.txt",
                                       Esito::callFailure("open", Codice::NotRegular))),
         "impossibile richiedere un intervallo: impossibile leggere ultimo.txt (non è un file regolare)",
         Codice::NotRegular},
        {"no memory, said in words",
         Esito::failure("impossibile riparare la cartella",
                        Esito::failure("impossibile controllare la cartella", Codice::NoMemory)),
         "impossibile riparare la cartella: impossibile controllare la cartella (memoria insufficiente)",
         Codice::NoMemory},
        {"one operation told twice", Esito::failure(marker, Esito::failure(marker, SystemFailure("rename", EIO))),
         marker + io, Codice::Failed},
        {"told twice, the second time with more",
         Esito::failure(marker, Esito::failure(marker, Esito::failure("nessun nome libero per un file nuovo"))),
         marker + ": nessun nome libero per un file nuovo", Codice::Failed},
        {"a cause whose words only begin the same",
         Esito::failure(marker, Esito::failure(marker + ".lock", SystemFailure("open", EIO))),
         marker + ": " + marker + ".lock" + io, Codice::Failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.failure.text(), c.text) << c.what;
        // Compared apart from the text, which could be right with the kind lost on the way up.
        EXPECT_EQ(c.failure.code(), c.code) << c.what;
    }
}

}  // namespace
