#include "page_sieve.h"

#include <array>
#include <cassert>
#include <utility>
#include <vector>

namespace {

// A number counted up one at a time on its two limbs.
class Running {
public:
    explicit Running(numero from) : high_(from.high), low_(from.low) {}

    numero Value() const { return numero(high_, low_); }

    void Step()
    {
        if (++low_ == numero::limbBase) {
            low_ = 0;
            ++high_;
        }
    }

private:
    int high_;
    int low_;
};

// Distance from `from` up to `to`, for numbers less than a page or so apart.
int Distance(numero from, numero to)
{
    return (to.high - from.high) * numero::limbBase + (to.low - from.low);
}

// Appends nodes to a list kept by its first and last node.
class Appender {
public:
    Appender(_myElement*& first, _myElement*& last) : first_(first), last_(last) {}

    void Append(numero value)
    {
        _myElement* node = NewElement(value);
        if (last_ == nullptr)
            first_ = node;
        else
            last_->Next = node;
        last_ = node;
    }

private:
    _myElement*& first_;
    _myElement*& last_;
};

}  // namespace

void BuildPage(numero start, numero end, _myElement*& page)
{
    page = NewElement(start);
    _myElement* last = page;
    Running n(start);
    for (int count = Distance(start, end); count > 0; --count) {
        n.Step();
        last->Next = NewElement(n.Value());
        last = last->Next;
    }
}

namespace {

// Where the next multiple of each prime lies, relative to the page that
// follows the last one sieved on this thread. Pages of a run follow one
// another, so this spares a division per prime and page. An entry counts
// only for the same prime, on the page right after, and only if that last
// page sieved with it; anything else computes its offset anew.
struct NextMultiples {
    numero nextPageStart;
    std::size_t sievedWith = 0;
    std::vector<std::pair<int, int>> primeAndOffset;
};

thread_local NextMultiples nextMultiples;

// First multiple of the prime on the page, other than the prime itself:
// a page of small numbers may hold it.
int FirstOffset(numero pageStart, int prime, std::size_t index, std::size_t usable)
{
    const auto& known = nextMultiples.primeAndOffset;
    if (index < usable && known[index].first == prime)
        return known[index].second;
    numero remainder;
    pageStart.divide(numero(prime), remainder);
    int offset = remainder == numero(0) ? 0 : prime - remainder.toInt();
    if (pageStart + numero(offset) == numero(prime))
        offset += prime;
    return offset;
}

// Strikes the multiples of one prime across the page, as the Sieve of
// Eratosthenes does, instead of dividing every number by it.
void StrikeMultiples(std::array<bool, PageSize>& struck, int span, int prime, int offset, std::size_t index)
{
    for (; offset < span; offset += prime)
        struck[offset] = true;
    auto& known = nextMultiples.primeAndOffset;
    if (index >= known.size())
        known.resize(index + 1);
    known[index] = {prime, offset - span};
}

bool IsStruck(const std::array<bool, PageSize>& struck, numero pageStart, const _myElement* node)
{
    return struck[Distance(pageStart, node->Value)];
}

}  // namespace

void SievePage(_myElement*& primes, _myElement*& primesTail, _myElement*& page, numero pageEnd, bool moveNewPrimes)
{
    if (page == nullptr || primes == nullptr)
        return;
    const numero pageStart = page->Value;
    const int span = Distance(pageStart, pageEnd) + 1;
    assert(span >= 1 && span <= PageSize && "a page holds at most 1000 numbers, ending at the page end");

    std::array<bool, PageSize> struck{};
    const std::size_t usable = pageStart == nextMultiples.nextPageStart ? nextMultiples.sievedWith : 0;
    const numero bound = pageEnd.squareRoot() + numero(1);
    std::size_t sievedWith = 0;
    for (_myElement* prime = primes; prime != nullptr && prime->Value < bound; ++sievedWith) {
        const int p = prime->Value.toInt();
        if (p >= 2)
            StrikeMultiples(struck, span, p, FirstOffset(pageStart, p, sievedWith, usable), sievedWith);
        if (prime->Next != nullptr) {
            prime = prime->Next;
            continue;
        }
        if (!moveNewPrimes)
            break;
        while (page != nullptr && IsStruck(struck, pageStart, page)) {
            _myElement* gone = page;
            page = page->Next;
            ReleaseElement(gone);
        }
        if (page == nullptr)
            break;
        _myElement* found = page;
        page = page->Next;
        found->Next = nullptr;
        prime->Next = found;
        primesTail = found;
        prime = found;
    }

    nextMultiples.nextPageStart = pageEnd + numero(1);
    nextMultiples.sievedWith = sievedWith;

    // The struck nodes go back in one piece and in page order, so the next
    // nodes taken lie in ascending order too.
    _myElement* goneFirst = nullptr;
    _myElement* goneLast = nullptr;
    _myElement** link = &page;
    while (*link != nullptr) {
        _myElement* node = *link;
        if (IsStruck(struck, pageStart, node)) {
            *link = node->Next;
            if (goneLast == nullptr)
                goneFirst = node;
            else
                goneLast->Next = node;
            goneLast = node;
        } else {
            link = &node->Next;
        }
    }
    if (goneLast != nullptr)
        ReleaseElements(goneFirst, goneLast);
}

void AppendSurvivors(_myElement*& primesTail, _myElement* page)
{
    if (page == nullptr)
        return;
    primesTail->Next = page;
    while (primesTail->Next != nullptr)
        primesTail = primesTail->Next;
}

void CollectNonPrimes(_myElement*& first, _myElement*& last, _myElement* survivors, numero from, numero bound)
{
    if (!(from < bound))
        return;
    Appender list(first, last);
    Running running(from);
    const int count = Distance(from, bound);
    int at = 0;
    for (const _myElement* survivor = survivors; survivor != nullptr; survivor = survivor->Next) {
        if (!(survivor->Value < bound))
            break;
        if (survivor->Value < from)
            continue;
        const int survivorAt = Distance(from, survivor->Value);
        for (; at < survivorAt; ++at, running.Step())
            list.Append(running.Value());
        if (at == survivorAt) {
            ++at;
            running.Step();
        }
    }
    for (; at < count; ++at, running.Step())
        list.Append(running.Value());
}

void AppendPrime(_myElement*& primes, _myElement*& primesTail, _myElement* node)
{
    node->Next = nullptr;
    if (primes == nullptr)
        primes = node;
    else
        primesTail->Next = node;
    primesTail = node;
}

void FreeList(_myElement* first)
{
    if (first == nullptr)
        return;
    _myElement* last = first;
    while (last->Next != nullptr)
        last = last->Next;
    ReleaseElements(first, last);
}
