#include "arguments.h"

#include "listed_numbers.h"
#include "sizes/sizes.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

bool PositiveWholeNumber(const char* text, std::uint64_t& value)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end && value > 0;
}

// From 0 to the last number that a list file holds.
bool ListedNumber(const char* text, std::uint64_t& value)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end && value <= LastListedNumber();
}

const char* TaskOption(Compito task)
{
    switch (task) {
    case Compito::Runs:
        break;
    case Compito::Check:
        return "--verifica";
    case Compito::Repair:
        return "--ripara";
    case Compito::Status:
        return "--stato";
    case Compito::Lookup:
        return "--cerca";
    case Compito::Count:
        return "--conta";
    }
    return "--intervalli";
}

// The first option given that the task does not take; none when it takes
// them all.
const char* Refused(const RichiestaLotto& request, bool parallel)
{
    const bool runs = request.What == Compito::Runs;
    if (request.Intervals != 0 && !runs)
        return "--intervalli";
    if (request.Goal != 0 && !runs && request.What != Compito::Status)
        return "--fino-a";
    if (parallel && (request.What == Compito::Status || request.What == Compito::Lookup))
        return "--paralleli";
    if (request.PerInterval && request.What != Compito::Count)
        return "--per-intervallo";
    return nullptr;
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
        {"cerca", required_argument, nullptr, 'l'},
        {"conta", required_argument, nullptr, 't'},
        {"per-intervallo", no_argument, nullptr, 'i'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'v'},
        {nullptr, 0, nullptr, 0},
    };
    request = RichiestaLotto{0, cores};
    bool parallel = false;
    const std::string listed = "un numero intero da 0 a " + std::to_string(LastListedNumber());
    // The messages are the program's own; "+" stops at the first word that
    // is not an option, which is then refused below.
    opterr = 0;
    optind = 0;
    // Each option once: of two values, the program would take one silently.
    std::string seen;
    for (int option, index = -1; (option = getopt_long(argc, argv, "+:h", options, &index)) != -1; index = -1) {
        const char* const given = argv[optind - 1];
        if (index >= 0 && seen.find(static_cast<char>(option)) != std::string::npos) {
            error = std::string("--") + options[index].name + " va data una volta sola";
            return Comando::Invalid;
        }
        seen += static_cast<char>(option);
        Compito task = Compito::Runs;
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
        case 'l':
            if (!ListedNumber(optarg, request.First)) {
                error = "--cerca vuole " + listed + ", non \"" + optarg + "\"";
                return Comando::Invalid;
            }
            request.Last = request.First;
            task = Compito::Lookup;
            break;
        case 't': {
            // Its second number is the word after the option's own.
            const char* const last = optind < argc ? argv[optind] : nullptr;
            if (last == nullptr) {
                error = "manca il secondo numero dopo --conta";
                return Comando::Invalid;
            }
            ++optind;
            const char* const wrong = !ListedNumber(optarg, request.First) ? optarg
                                      : !ListedNumber(last, request.Last) ? last
                                                                          : nullptr;
            if (wrong != nullptr) {
                error = "--conta vuole " + listed + ", non \"" + wrong + "\"";
                return Comando::Invalid;
            }
            if (request.First > request.Last) {
                error = "--conta vuole prima il numero più piccolo: " + std::string(optarg) + " viene dopo " + last;
                return Comando::Invalid;
            }
            task = Compito::Count;
            break;
        }
        case 'i':
            request.PerInterval = true;
            break;
        case 'c':
            task = Compito::Check;
            break;
        case 'r':
            task = Compito::Repair;
            break;
        case 's':
            task = Compito::Status;
            break;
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
        if (task == Compito::Runs)
            continue;
        if (request.What != Compito::Runs && request.What != task) {
            // Named in one order, whichever came first.
            error = std::string(TaskOption(std::min(request.What, task))) + " e " + TaskOption(std::max(request.What, task)) +
                    " non vanno insieme";
            return Comando::Invalid;
        }
        request.What = task;
    }
    if (optind < argc) {
        error = std::string("argomento inatteso: ") + argv[optind];
        return Comando::Invalid;
    }
    if (const char* refused = Refused(request, parallel)) {
        error = request.What == Compito::Runs ? std::string(refused) + " va solo con --conta"
                                              : std::string(TaskOption(request.What)) + " non va insieme a " + refused;
        return Comando::Invalid;
    }
    if (request.What == Compito::Runs && request.Intervals == 0 && request.Goal == 0) {
        error = "manca --intervalli N, --fino-a X, --verifica, --ripara, --stato, --cerca N o --conta A B";
        return Comando::Invalid;
    }
    return Comando::Run;
}

std::string CapParallel(RichiestaLotto& request, std::uint64_t most)
{
    if (request.Parallel <= most)
        return {};
    const std::string note = "--paralleli " + std::to_string(request.Parallel) +
                             " supera il massimo, il doppio dei processori: si usa " + std::to_string(most);
    request.Parallel = most;
    return note;
}

std::string UsageText(const char* program)
{
    const std::string indent(std::string("Uso: ").size(), ' ');
    return std::string("Uso: ") + program + " [--intervalli N [--paralleli K]]\n" +
           indent + program + " --fino-a X [--intervalli N] [--paralleli K]\n" +
           indent + program + " --verifica [--paralleli K]\n" +
           indent + program + " --ripara [--paralleli K]\n" +
           indent + program + " --stato [--fino-a X]\n" +
           indent + program + " --cerca N\n" +
           indent + program + " --conta A B [--per-intervallo] [--paralleli K]\n"
           "Senza argomenti apre la finestra; con degli argomenti lavora senza finestra\n"
           "nella cartella corrente.\n"
           "\n"
           "  --intervalli N     scrive N intervalli di 1.000.000 di numeri\n"
           "  --fino-a X         scrive intervalli finché ultimo.txt non arriva a X\n"
           "  --paralleli K      K alla volta (in mancanza e al più, due per processore)\n"
           "  --verifica         controlla la cartella senza scriverci nulla\n"
           "  --ripara           controlla la cartella e rifà ciò che è danneggiato o manca\n"
           "  --stato            dice a che punto è la cartella; con --fino-a, quanto manca\n"
           "  --cerca N          dice se N è primo\n"
           "  --conta A B        conta i primi e i non primi da A a B compresi\n"
           "  --per-intervallo   con --conta, una tabella CSV con una riga per intervallo\n"
           "  -h, --help         scrive questo aiuto ed esce\n"
           "  --version          scrive il nome e la versione del programma ed esce\n"
           "\n"
           "Il manuale dice il resto, con gli stati d'uscita e gli esempi:\n"
           "  man generatore_zorlanda\n";
}

std::string VersionText()
{
    return "Generatore Zorlanda " PROGRAM_VERSION "\n";
}
