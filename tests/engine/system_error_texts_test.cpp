// The system's errors reach the user in Italian, in the C library's own
// words, also those the program has no text of its own for.

#include "folder/esito.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// What localedef builds the Italian locale from, which the `locales`
// package brings.
const char* const ItalianLocaleSources[] = {"/usr/share/i18n/locales/it_IT", "/usr/share/i18n/charmaps/UTF-8.gz"};

// The test builds the Italian locale itself, as the machine may have it or
// not, and has the C library look for locales there first in a process of
// its own.
TEST(SystemErrorTexts, AreTheCLibrarysItalianOnes)
{
    for (const char* source : ItalianLocaleSources)
        if (!std::filesystem::exists(source))
            GTEST_SKIP() << "the Italian locale cannot be built without " << source << " (Debian's locales package)";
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
    std::string expected;
    for (const auto& c : cases)
        expected += std::string(c.text) + "\n";
    expected += "impossibile leggere la cartella (Impossibile allocare memoria)\n";

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test again up to here: the locale is built in the
    // child alone.
    const auto texts = [&] {
        bool built = false;
        {
            const TemporaryFolder locales("italian-locale");
            // An output path with a slash makes a folder of the locale's own
            // in the temporary one, outside the machine's archive.
            const std::string made = "localedef -i it_IT -f UTF-8 '" + locales.Path("it_IT.UTF-8").string() + "'";
            built = std::system(made.c_str()) == 0;
            if (built) {
                setenv("LOCPATH", locales.Path().c_str(), 1);
                // When set, it chooses the texts' language over the locale's.
                unsetenv("LANGUAGE");
                for (const auto& c : cases)
                    std::fprintf(stderr, "%s\n", Reason(c.error).c_str());
                const Esito unread = Esito::failure("impossibile leggere la cartella", Esito::Codice::Failed, ENOMEM);
                std::fprintf(stderr, "%s\n", unread.text().c_str());
            } else {
                std::fprintf(stderr, "localedef could not build it_IT.UTF-8\n");
            }
        }
        // Without exit handlers: the C library keeps the path list of
        // LOCPATH's lookup, which a leak checker would count.
        std::_Exit(built ? 0 : 1);
    };
    EXPECT_EXIT(texts(), ::testing::ExitedWithCode(0), ::testing::Eq(expected));
}

// Without the Italian locale the C library has only English texts; the
// error's name takes their place.
TEST(SystemErrorTexts, WithoutTheItalianLocaleNameTheError)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOMEM, "errore di sistema ENOMEM; per il testo in italiano: dpkg-reconfigure locales, it_IT.UTF-8"},
        {ENOSPC, "errore di sistema ENOSPC; per il testo in italiano: dpkg-reconfigure locales, it_IT.UTF-8"},
        {9999, "errore di sistema 9999; per il testo in italiano: dpkg-reconfigure locales, it_IT.UTF-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reason(c.error, locale_t{}), c.text) << c.error;
}

}  // namespace
