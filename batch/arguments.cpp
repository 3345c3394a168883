#include "arguments.h"

#include "sizes/sizes.h"

#include <getopt.h>

#include <charconv>
#include <cstring>

namespace {

bool PositiveWholeNumber(const char* text, std::uint64_t& value)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end && value > 0;
}

}  // namespace

Comando ParseArguments(int argc, char* argv[], unsigned cores, RichiestaLotto& request, std::string& error)
{
    static const option options[] = {
        {"intervalli", required_argument, nullptr, 'n'},
        {"fino-a", required_argument, nullptr, 'g'},
        {"paralleli", required_argument, nullptr, 'k'},
        {"verifica", no_argument, nullptr, 'c'},
        {"ripara", no_argument, nullptr, 'r'},
        {"stato", no_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'v'},
        {nullptr, 0, nullptr, 0},
    };
    request = RichiestaLotto{0, cores};
    bool parallel = false;
    // The messages are the program's own; "+" stops at the first word that
    // is not an option, which is then refused below.
    opterr = 0;
    optind = 0;
    for (int option; (option = getopt_long(argc, argv, "+:h", options, nullptr)) != -1;) {
        const char* const given = argv[optind - 1];
        switch (option) {
        case 'h':
            return Comando::Help;
        case 'v':
            return Comando::Version;
        case 'n':
        case 'k':
            if (!PositiveWholeNumber(optarg, option == 'n' ? request.Intervals : request.Parallel)) {
                error = std::string(option == 'n' ? "--intervalli" : "--paralleli") + " vuole un numero intero "
                        "positivo, non \"" + optarg + "\"";
                return Comando::Invalid;
            }
            parallel = parallel || option == 'k';
            break;
        case 'g': {
            // Runs claim up to the interval before the goal: one that starts
            // at the sieve's last marker or past it would end in a failure to
            // claim, not in a goal reached.
            const std::uint64_t reach = LastSievableMarker().toUnsigned();
            if (!PositiveWholeNumber(optarg, request.Goal) || request.Goal > reach) {
                error = "--fino-a vuole un numero intero da 1 a " + std::to_string(reach) + ", non \"" + optarg + "\"";
                return Comando::Invalid;
            }
            break;
        }
        case 'c':
        case 'r':
        case 's': {
            const Compito task = option == 'c' ? Compito::Check : option == 'r' ? Compito::Repair : Compito::Status;
            if (request.What != Compito::Runs && request.What != task) {
                error = std::string(request.What == Compito::Check || task == Compito::Check ? "--verifica" : "--ripara") +
                        " e " + (request.What == Compito::Status || task == Compito::Status ? "--stato" : "--ripara") +
                        " non vanno insieme";
                return Comando::Invalid;
            }
            request.What = task;
            break;
        }
        case ':':
            error = std::string("manca il numero dopo ") + given;
            return Comando::Invalid;
        default:
            // A long option given a value it does not take leaves its own
            // letter in optopt.
            error = "opzione sconosciuta: " +
                    (optopt != 0 && given[1] != '-' ? std::string("-") + static_cast<char>(optopt) : given);
            return Comando::Invalid;
        }
    }
    if (optind < argc) {
        error = std::string("argomento inatteso: ") + argv[optind];
        return Comando::Invalid;
    }
    if (request.What == Compito::Status && (request.Intervals != 0 || parallel)) {
        error = std::string("--stato non va insieme a ") + (request.Intervals != 0 ? "--intervalli" : "--paralleli");
        return Comando::Invalid;
    }
    if ((request.What == Compito::Check || request.What == Compito::Repair) &&
        (request.Intervals != 0 || request.Goal != 0)) {
        error = std::string(request.What == Compito::Check ? "--verifica" : "--ripara") + " non va insieme a " +
                (request.Intervals != 0 ? "--intervalli" : "--fino-a");
        return Comando::Invalid;
    }
    if (request.What == Compito::Runs && request.Intervals == 0 && request.Goal == 0) {
        error = "manca --intervalli N, --fino-a X, --verifica, --ripara o --stato";
        return Comando::Invalid;
    }
    return Comando::Run;
}

std::string UsageText(const char* program)
{
    return std::string("Uso: ") + program + " [--intervalli N [--paralleli K]]\n"
           "     " + program + " --fino-a X [--intervalli N] [--paralleli K]\n"
           "     " + program + " --verifica [--paralleli K]\n"
           "     " + program + " --ripara [--paralleli K]\n"
           "     " + program + " --stato [--fino-a X]\n"
           "\n"
           "Senza argomenti apre la finestra del programma.\n"
           "\n"
           "Con --intervalli N calcola, senza finestra, N intervalli di 1.000.000 di numeri\n"
           "nella cartella corrente, K alla volta (in mancanza di K, il doppio dei\n"
           "processori, che è anche il massimo). Le finestre, i processi e le macchine che\n"
           "lavorano nella stessa cartella si dividono gli intervalli: nessuno viene\n"
           "calcolato due volte.\n"
           "\n"
           "Con --fino-a X calcola intervalli finché ultimo.txt non arriva a X (con\n"
           "--intervalli N, al più N): i processi con lo stesso X si fermano insieme, e gli\n"
           "intervalli da rifare sotto X vengono rifatti. Se X è già raggiunto, lo dice ed\n"
           "esce con stato 0.\n"
           "\n"
           "All'inizio dice quanto scriverà al più; se il disco della cartella non ha posto\n"
           "per tanto e 100 MB in più, non richiede nessun intervallo ed esce con stato 1.\n"
           "Lo stesso controllo precede ogni intervallo.\n"
           "\n"
           "Ctrl+C (o SIGTERM) non inizia altri intervalli e lascia finire quelli in corso;\n"
           "un secondo esce subito, e gli intervalli interrotti saranno rifatti.\n"
           "\n"
           "Stato d'uscita: 0 tutti gli intervalli scritti o X raggiunto, 1 errore, 2\n"
           "argomenti non validi, 130 interrotto con Ctrl+C, 143 con SIGTERM.\n"
           "\n"
           "Con --verifica controlla la cartella corrente senza scriverci nulla: ultimo.txt,\n"
           "numeriPrimi0.txt e ogni file Zorlanda, confrontato byte per byte con il crivello\n"
           "del suo intervallo, K intervalli alla volta; e che i file presenti contengano\n"
           "ogni numero da 4 alla fine dell'ultimo intervallo richiesto. Poi scrive un\n"
           "riepilogo e una riga per ogni file danneggiato e per ogni buco. Stato d'uscita:\n"
           "0 tutto in ordine, 1 qualcosa non va, 2 argomenti non validi.\n"
           "\n"
           "Con --ripara controlla allo stesso modo e poi calcola di nuovo, come\n"
           "--intervalli, ogni intervallo danneggiato o mancante e quelli lasciati a metà.\n"
           "Stato d'uscita: 0 niente da rifare o tutto rifatto, 1 errore o voci da togliere\n"
           "a mano, 2 argomenti non validi, 130 o 143 interrotto.\n"
           "\n"
           "Con --stato legge la cartella corrente senza scriverci nulla e dice in poche\n"
           "righe a che punto è: ultimo.txt e l'ultimo intervallo scritto, i file di lista e\n"
           "quanto occupano, gli intervalli in corso (macchina, processo, ora del record) e\n"
           "quelli da rifare, gli intervalli al minuto degli ultimi 10 minuti, lo spazio\n"
           "libero e quanti intervalli ci stanno; con --fino-a X, quanto manca a X a quel\n"
           "ritmo. Stato d'uscita: 0, 1 se la cartella non si legge, 2 argomenti non validi.\n"
           "\n"
           "--version scrive il nome e la versione del programma.\n";
}

std::string VersionText()
{
    return "Generatore Zorlanda " PROGRAM_VERSION "\n";
}
