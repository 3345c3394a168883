// The system's errors reach the user in Italian, in the C library's own
// words, also those the program has no text of its own for.

#include "folder/esito.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemErrorTexts, AreTheCLibrarysItalianOnes)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOMEM, "Impossibile allocare memoria"},
        {EEXIST, "File già esistente"},
        {ENOSPC, "Spazio esaurito sul device"},
        {EACCES, "Permesso negato"},
        {EROFS, "File system in sola lettura"},
        {EISDIR, "È una directory"},
        {ENOTDIR, "Non è una directory"},
        {EIO, "Errore di input/output"},
        {ENOLCK, "Nessun lock disponibile"},
        {9999, "Errore sconosciuto 9999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reason(c.error), c.text) << c.error;
    EXPECT_EQ(Esito::failure("impossibile leggere la cartella", Esito::Codice::Failed, ENOMEM).text(),
              "impossibile leggere la cartella (Impossibile allocare memoria)");
}

// Without the Italian locale the C library has only English texts; the
// error's name takes their place.
TEST(SystemErrorTexts, WithoutTheItalianLocaleNameTheError)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOMEM, "errore di sistema ENOMEM"},
        {ENOSPC, "errore di sistema ENOSPC"},
        {9999, "errore di sistema 9999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reason(c.error, locale_t{}), c.text) << c.error;
}

}  // namespace
